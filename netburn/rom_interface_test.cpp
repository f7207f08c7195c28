/*
 * Drives the remote flash and I2C interfaces against an in-process server backed by simulated
 * devices, and against a scripted server that returns fixed answers. A test picks its devices,
 * connects with Init, then reads or writes through the interface. Results are checked against the
 * bytes stored in the simulated device or against the whole text of the error raised, so a
 * reworded message in the interface fails here. Server options set the limits, split answers and
 * failures that the interface has to cope with.
 */
#include "netburn/rom_interface.h"

#include <gtest/gtest.h>

#include "common/be_words.h"
#include "hcaimage/hca_layout.h"
#include "tests/support/korva_test_support.h"
#include "sim/device.h"
#include "sim/sim_dir.h"

namespace {

// Spaced 0x1000 apart, so the port and system GUIDs counted up from a node GUID (A1 + 1 to A1 + 3)
// cannot run into the next device.
constexpr uint64_t A1 = 0x0002c90000001000, A2 = 0x0002c90000002000, A3 = 0x0002c90000003000;

class RomInterfaceTest : public FabricTest {
protected:
    void SetUp() override {
        FabricTest::SetUp();
        // hca1 and hca2 share a device id and hca3 has another; the device table test finds two
        // ports on hca1 and one on hca3.
        make_adapter("hca1", 23108, A1);
        make_adapter("hca2", 23108, A2);
        make_adapter("hca3", 24204, A3);
    }
    // The flash bytes of a simulated device, as stored.
    std::vector<uint8_t> flash(const std::string& name, uint32_t at, uint32_t size) {
        // EXPECT is used because gtest's fatal ASSERT macros return without a value and do not
        // compile in a function that returns one.
        sim::Device d;
        EXPECT_TRUE(d.open(sim::device_file(name))) << d.err();
        return std::vector<uint8_t>(d.flash() + at, d.flash() + at + size);
    }
    // Puts bytes straight into the simulated flash, past the server and without an erase, so that
    // a test can undo what a case has written.
    void write_flash(const std::string& name, uint32_t at, const std::vector<uint8_t>& bytes) {
        sim::Device d;
        ASSERT_TRUE(d.open(sim::device_file(name))) << d.err();
        std::copy(bytes.begin(), bytes.end(), d.flash() + at);
    }
    // Left without entries: the tests that pass it find data in flash at the address they wrote
    // to, for example 0x3FFF0.
    DeviceMap map_;
};

// No server runs here, so the messages must come from the text alone. The first two cases split
// into two and four parts instead of three; the other two have three parts and fail on the type
// and on the trailing letter of the port.
TEST(RomInterfaceServerText, RefusedBeforeConnecting) {
    const struct {
        const char* server;
        const char* message;
    } cases[] = {
        {"IB:host", "Given server must be in a TYPE:IP:PORT format (Got IB:host)."},
        {"IB:a:b:1", "Given server must be in a TYPE:IP:PORT format (Got IB:a:b:1)."},
        {"TCP:127.0.0.1:1", "Internal Error: Trying to burn using RemoteI2cInterface  when Server = TCP:127.0.0.1:1."},
        {"IB:127.0.0.1:12x", "Bad port format (12x)."},
    };
    for (const auto& c : cases) {
        RemoteFlashInterface rom(5);
        // raised gives the text of what the call threw, or "(nothing raised)" if it returned, so a
        // missing error shows up as an ordinary mismatch.
        EXPECT_EQ(raised([&] { rom.Init(c.server); }), c.message) << c.server;
    }
}

// A server that answers more devices than its limit with an error: requests
// for more devices go out in groups within the limit.
TEST_F(RomInterfaceTest, LimitFallsToOneOnAnErrorAnswerAndTwoDevicesAreAskedOneByOne) {
    ServerOptions options;
    // With a limit of 0 the client has to settle on a MultiMax of 1, so the write and the read
    // below reach the three devices in separate requests.
    options.multi_max = 0;
    InProcessKorva korva({"hca1", "hca2", "hca3"}, options);
    RemoteFlashInterface rom(5);
    rom.SetAddressConvertor(&map_);
    // The devices are chosen before Init, when there is no device table yet to check them against;
    // once connected, an unknown GUID raises an error.
    rom.SetActiveDevices({A1, A2, A3});
    rom.Init(korva.text());
    EXPECT_EQ(rom.MultiMax(), 1u);
    const std::vector<uint8_t> data = {9, 8, 7, 6};
    rom.Write(0x3FFF0, data, true);
    const DeviceData read = rom.Read(0x3FFF0, 4);
    EXPECT_EQ(read, (DeviceData{{A1, data}, {A2, data}, {A3, data}}));
    // A device that fails is dropped from the active set, so finding all three here shows that
    // none failed on the way.
    EXPECT_EQ(rom.ActiveDevices(), (GuidSet{A1, A2, A3}));
}

TEST_F(RomInterfaceTest, InterfaceVersionBelowTheRequiredOneIsRefused) {
    // 2.1 parses but is too low, 2.2 is exactly enough, and 3 passes without a minor number. 2.2x
    // and the error text do not parse and get a different message.
    for (const char* version : {"2.1", "2.2", "3", "2.2x", "ERROR 1 {no}"}) {
        ServerOptions options;
        options.ifc_version = version;
        InProcessKorva korva({"hca1"}, options);
        RemoteFlashInterface rom(5);
        const std::string result = raised([&] { rom.Init(korva.text()); });
        // A std::string makes the comparisons below go by content; == on two char pointers would
        // compare addresses.
        const std::string v = version;
        if (v == "2.1")
            EXPECT_EQ(result, korva.text() + " interface version is 2.1. The required version is 2.2 or above. Please "
                                             "update KORVA on the remote machine.");
        else if (v == "2.2" || v == "3")
            EXPECT_EQ(result, "(nothing raised)");
        else
            EXPECT_EQ(result, "Server " + korva.text() + ": Cant get interface version. Got: " + v);
    }
}

TEST_F(RomInterfaceTest, DeviceTableKnowsOneAndTwoPortDevicesAndTheirGuids) {
    // hca3 is given its port and system GUIDs in the text after its name. hca1 has none there, so
    // its own follow the node GUID: ports A1 + 1 and A1 + 2, system A1 + 3.
    InProcessKorva korva({"hca1", "hca3,port=0x0002c9000100d051,sys=0x77"});
    RemoteFlashInterface rom(5);
    rom.Init(korva.text());
    ASSERT_EQ(rom.DeviceTable().size(), 2u);
    const auto& two = rom.DeviceTable().at(A1);
    EXPECT_EQ(two.ports, 2u);
    EXPECT_EQ(two.port_guids, (std::vector<uint64_t>{A1 + 1, A1 + 2}));
    EXPECT_EQ(two.sys_guid, A1 + 3);
    EXPECT_EQ(two.text7, "VT23108 adapter");
    const auto& one = rom.DeviceTable().at(A3);
    EXPECT_EQ(one.ports, 1u);
    EXPECT_EQ(one.sys_guid, 0x77u);

    // A port GUID names its device too.
    std::vector<uint8_t> guids;
    ASSERT_TRUE(rom.GetField(0x0002c9000100d051, FIELD_GUIDS, guids));
    // Node, first port, second port and system GUID, high word first, 32 bytes in all. The second
    // port slot holds the port GUID plus one even though this device has one port.
    std::vector<uint8_t> expected;
    for (uint64_t g : {A3, uint64_t(0x0002c9000100d051), uint64_t(0x0002c9000100d052), uint64_t(0x77)}) {
        append_be32(expected, uint32_t(g >> 32));
        append_be32(expected, uint32_t(g));
    }
    EXPECT_EQ(guids, expected);
    // A1 is known and stays out of the message, which names just the unknown GUID, padded to 16
    // hex digits.
    EXPECT_EQ(raised([&] { rom.SetActiveDevices({A1, 0x42}); }),
              "Internal Error: RomInterface::SetActiveDevices() : Tried to set unknown guids: 0x0000000000000042");
}

TEST_F(RomInterfaceTest, ReadsAndWritesSeveralDevicesInOneRequest) {
    ServerOptions options;
    options.split = true;  // the read answers run over several continuation chunks
    InProcessKorva korva({"hca1", "hca2", "hca3"}, options);
    RemoteFlashInterface rom(5);
    rom.SetAddressConvertor(&map_);
    rom.SetActiveDevices({A1, A2, A3});
    rom.Init(korva.text());

    // A range across a sector boundary, over bits that need raising: the
    // server erases what it must and keeps the rest of each sector.
    const uint32_t at = 0x3FFF0;
    // Covers both sectors the write touches: with sectors of 0x10000 bytes, 0x3FFF0 + 0x40 ends at
    // 0x40030, inside the sector that begins at 0x40000.
    const std::vector<uint8_t> before = flash("hca1", 0x30000, 0x20000);
    std::vector<uint8_t> data(0x40);
    // XOR with a constant gives 64 different byte values, so bytes that land in the wrong place
    // cannot go unnoticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(0xA5 ^ i);
    rom.Write(at, data, true);
    for (const char* name : {"hca1", "hca2", "hca3"}) EXPECT_EQ(flash(name, at, 0x40), data) << name;
    std::vector<uint8_t> after = flash("hca1", 0x30000, 0x20000);
    // Lays the old bytes over the written range, at offset 0xFFF0, so that the comparison tests
    // just the surroundings of the write.
    std::copy(before.begin() + (at - 0x30000), before.begin() + (at - 0x30000) + 0x40, after.begin() + (at - 0x30000));
    EXPECT_EQ(after, before);

    // Starts 0x10 bytes before the written data, hence the 0x10 bytes skipped in each answer.
    const DeviceData read = rom.Read(at - 0x10, 0x50);
    ASSERT_EQ(read.size(), 3u);
    for (const auto& [guid, bytes] : read) EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 0x10, bytes.end()), data);

    // The sector size is asked with one device active, as the adapter burn does, and RestoreActive
    // must then bring back the set of three.
    rom.SetOneActive(A1);
    EXPECT_EQ(rom.GetSectorSize(), 0x10000u);
    rom.RestoreActive();
    EXPECT_EQ(rom.ActiveDevices(), (GuidSet{A1, A2, A3}));
    std::vector<uint8_t> vsd;
    ASSERT_TRUE(rom.GetField(A2, FIELD_VSD, vsd));
    // The text is stored with its bytes swapped in groups and must be swapped back first. The
    // string built from a char pointer then ends at the first zero byte, leaving out what follows.
    swap_text_groups(vsd.data(), vsd.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(vsd.data())), "VSD of hca2");
}

// A device the server fails or stops reaching is reported and dropped while
// the other is written. The unreachable one answers as many requests as it
// was given: one lets its write through and fails the read-back.
TEST_F(RomInterfaceTest, AFailingOrUnreachableDeviceIsReportedAndDroppedAlone) {
    const std::vector<uint8_t> data = {1, 2, 3, 4};
    const struct {
        std::vector<std::string> fail;
        std::map<std::string, unsigned> unreachable;
        const char* message;
        // Whether hca2 ends up with the new bytes: true in the last case, where the write got
        // through and the read-back failed.
        bool written;
    } cases[] = {
        {{"hca2"}, {}, "Injected failure", false},
        {{}, {{"hca2", 0}}, "Device unreachable", false},
        {{}, {{"hca2", 1}}, "Device unreachable", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + std::string(c.written ? " after the write" : ""));
        ServerOptions options;
        options.fail_devices = c.fail;
        options.unreachable_after = c.unreachable;
        const std::vector<uint8_t> untouched = flash("hca2", 0x20000, 4);
        {
            InProcessKorva korva({"hca1", "hca2"}, options);
            RemoteFlashInterface rom(5);
            rom.SetAddressConvertor(&map_);
            rom.SetActiveDevices({A1, A2});
            rom.Init(korva.text());
            testing::internal::CaptureStdout();
            rom.Write(0x20000, data, true);
            // One line for hca2 and nothing for hca1. The leading \r takes the report back to the
            // start of a line already begun on the terminal.
            EXPECT_EQ(testing::internal::GetCapturedStdout(),
                      std::string("\r-E- BURN FAILED:0x0002c90000002000:") + c.message + "\n");
            EXPECT_EQ(rom.ActiveDevices(), GuidSet{A1});
            testing::internal::CaptureStdout();
            // Selecting the dropped device again and reading must not raise. What it prints is
            // captured and thrown away, because the absence of an error is all that counts here.
            EXPECT_EQ(raised([&] { rom.SetActiveGroup({A2}), rom.Read(0, 4); }), "(nothing raised)");
            testing::internal::GetCapturedStdout();
        }
        EXPECT_EQ(flash("hca1", 0x20000, 4), data);
        EXPECT_EQ(flash("hca2", 0x20000, 4), c.written ? data : untouched);
        // Both devices get back the bytes hca2 held before, so this case's data cannot make the
        // next one pass.
        write_flash("hca1", 0x20000, untouched);
        write_flash("hca2", 0x20000, untouched);
    }
}

TEST_F(RomInterfaceTest, SwitchEepromsAreReadAndWrittenByI2cAddress) {
    vtsim({"create", "sw1", "--dev-id", "47396"});
    vtsim({"create", "sw2", "--dev-id", "47396"});
    InProcessKorva korva({"sw1,node=0x0002c90000005000,sys=0x0002c90000005003",
                          "sw2,node=0x0002c90000006000,sys=0x0002c90000006003"});
    RemoteI2cInterface rom(5);
    DeviceMap map;
    // Two stretches of 0x10000 bytes in the order added. Address 0x10020 therefore lies 0x20 into
    // the second, the EEPROM at 0x51.
    map.add(0x10000, 0x50);
    map.add(0x10000, 0x51);
    rom.SetAddressConvertor(&map);
    rom.SetActiveDevices({0x0002c90000005000, 0x0002c90000006000});
    rom.Init(korva.text());
    const std::vector<uint8_t> data = {0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4};
    rom.Write(0x10020, data, false);  // verified all the same
    for (const char* name : {"sw1", "sw2"}) {
        sim::Device d;
        ASSERT_TRUE(d.open(sim::device_file(name)));
        const uint8_t* bits = d.eeprom(d.find_eeprom(0x51)) + 0x20;
        EXPECT_EQ(std::vector<uint8_t>(bits, bits + 8), data) << name;
    }
    // Begins four bytes before the data, at 0x10020 - 4; those bytes were not written and read as
    // 0xff.
    EXPECT_EQ(rom.Read(0x1001c, 12).at(0x0002c90000006000),
              (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4}));
    EXPECT_EQ(raised([&] { rom.GetSectorSize(); }), "GetSectorSize - Not implemented for interface Remote I2C.");
}

// Answers of a server that keeps the forms but not their contents.
TEST(RomInterfaceBadServer, MalformedAnswersRaiseTheirMessages) {
    // Two records of one device, node GUID 0x10, one for each of its ports 0x11 and 0x12.
    const std::string table = "{device d 1 0x1 0x10 0x11 2 {x} 1 {y}} {device d 1 0x1 0x10 0x12 2 {x} 2 {y}}";
    // In the messages %s is the server text and %u its port, filled in later because they are
    // known once the fake server runs. A lone 0x1 fails because 8 bytes take two words; an empty
    // answer ends the connection.
    const struct {
        const char* read_answer;
        const char* message;
    } cases[] = {
        {"0x1 0x2", "Error accessing to %s: Tried to access 1 devices, got response for 2 devices. Response: 0x1 0x2"},
        {"{0x1 zz}", "Fatal Error: Failed extracting data out of response: \"{0x1 zz}\""},
        {"{{0x1} 0x2", "Response::TclSplit(): Can't parse '{{0x1} 0x2' : Unbalanced starts (1) and ends (0) ."},
        {"0x1", "Fatal Error: Failed extracting data out of response: \"0x1\""},
        {"", "Failed remote read from server 127.0.0.1:%u. Connection closed by peer."},
    };
    for (const auto& c : cases) {
        // The three questions Init asks get good answers, so the bad one first turns up in Read.
        FakeKorva fake([&](const std::string& request) -> std::string {
            if (request == "vsMultiMaxGet") return "8";
            if (request == "IfcVersion") return "2.2";
            if (request == "NsGetDeviceByType device") return table;
            return c.read_answer;
        });
        RemoteFlashInterface rom(5);
        DeviceMap map;
        rom.SetAddressConvertor(&map);
        rom.SetActiveDevices({0x10});
        rom.Init(fake.text());
        const std::string port = fake.text().substr(fake.text().rfind(':') + 1);
        std::string expected = c.message;
        if (expected.find("%s") != std::string::npos) expected.replace(expected.find("%s"), 2, fake.text());
        if (expected.find("%u") != std::string::npos) expected.replace(expected.find("%u"), 2, port);
        EXPECT_EQ(raised([&] { rom.Read(0, 8); }), expected) << c.read_answer;
    }
}

TEST(RomInterfaceBadServer, BadDeviceRecords) {
    // The first five records break one field further along each time, with the fields before it
    // good, so each message belongs to its own check. The sixth case has two records of device
    // 0x10 that disagree on its port count.
    const struct {
        const char* table;
        const char* message;
    } cases[] = {
        {"{device d x 0x1 0x10 0x11 1 {} 1 {}}", "Bad format of TCP port (x) in device record"},
        {"{device d 1 1z 0x10 0x11 1 {} 1 {}}", "Bad format of sys guid (1z) in device record"},
        {"{device d 1 0x1 g 0x11 1 {} 1 {}}", "Bad format of nore guid (g) in device record"},
        {"{device d 1 0x1 0x10}", "Bad format of port guid () in device record"},
        {"{device d 1 0x1 0x10 0x11 one}", "Bad format of port number (one) in device record"},
        {"{device d 1 0x1 0x10 0x11 1} {device d 1 0x1 0x10 0x12 2}",
         "Inconsistent ports num report for device 0x0000000000000010 Current = 1. Received record: \"device d 1 0x1 "
         "0x10 0x12 2\" ."},
        {"{device {d 1}", "Response::TclSplit(): Can't parse '{device {d 1}' : Unbalanced starts (1) and ends (0) ."},
    };
    for (const auto& c : cases) {
        FakeKorva fake([&](const std::string& request) -> std::string {
            if (request == "vsMultiMaxGet") return "1";
            if (request == "IfcVersion") return "2.2";
            if (request == "NsGetDeviceByType device") return c.table;
            return "";
        });
        RemoteFlashInterface rom(5);
        // Init itself must raise, since it fetches and parses the device table.
        EXPECT_EQ(raised([&] { rom.Init(fake.text()); }), c.message) << c.table;
    }
}

}  // namespace
