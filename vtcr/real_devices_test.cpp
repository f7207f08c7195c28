/*
 * Exercises listing, opening, reading and writing through the public calls, against a FakeSysfs
 * tree in which files stand for the BARs. A test adds functions and adapters to the tree, opens a
 * name, and compares the word, the kind, or the errno with its sentence. Many cases go through
 * open_and_read, which folds one open, read and close into an Outcome. The mapping refusals call
 * explain_map_failure directly, and the name forms need only parse_real_name and no tree.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "devaccess/vtcr.h"
#include "tests/support/fake_sysfs.h"
#include "vtcr/family.h"
#include "vtcr/pci_backend.h"
#include "vtcr/real_names.h"

namespace {

// Base class 0x0C, subclass 0x06, programming interface 0x00.
constexpr uint32_t IB_CLASS = 0x0C0600;
constexpr uint32_t MB = 0x100000;

// A CR-space BAR whose first word holds a mark, in the bus's byte order.
std::vector<uint8_t> marked_bar(uint32_t size, uint8_t mark) {
    std::vector<uint8_t> bar(size, 0);
    // The two end bytes differ so that the word shows its byte order: with mark 1 it reads
    // 0xCA000001 big-endian and 0x010000CA little-endian.
    bar[0] = 0xCA;
    bar[3] = mark;
    return bar;
}

// The buffer holds the names back to back, each ended by a NUL, so a step is the name's length
// plus one. The returned count ends the walk; a negative count gives an empty list.
std::vector<std::string> listed(int mask) {
    char buffer[1024];
    const int count = vdevices(buffer, sizeof buffer, mask);
    std::vector<std::string> names;
    for (const char* p = buffer; int(names.size()) < count; p += strlen(p) + 1) names.push_back(p);
    return names;
}

// What opening a name does: the first word read, or the failure's errno and sentence.
struct Outcome {
    int err = 0;
    std::string text;
    unsigned int word = 0;
    int kind = -1;
};

// errno and its sentence are taken right after the failing call, before vclose can disturb them. A
// failed open leaves kind at -1, while a failed read still reports the kind.
Outcome open_and_read(const char* name, unsigned int offset = 0) {
    Outcome o;
    errno = 0;
    DeviceHandle* h = vopen(name);
    if (!h) {
        o.err = errno;
        o.text = vtcr_strerror(errno);
        return o;
    }
    o.kind = h->kind;
    if (vread4(h, offset, &o.word) != 4) {
        o.err = errno;
        o.text = vtcr_strerror(errno);
    }
    vclose(h);
    return o;
}

// Each test's simulator directory is fresh and empty.
class RealDevices : public SimDirTest {};

TEST_F(RealDevices, FamilyDevicesAreListedInAddressOrderThenI2cAdapters) {
    FakeSysfs sys;
    // The bus 05 board is added before the bus 03 one, yet must be listed as cr1: the index
    // follows the address, not the order of creation.
    sys.add_pci("0000:05:00.0", 23108, IB_CLASS, marked_bar(MB, 2));
    sys.add_pci("0000:03:00.0", 23108, IB_CLASS, marked_bar(MB, 1));
    sys.add_pci("0000:04:00.0", 25208, IB_CLASS, marked_bar(MB, 3));
    sys.add_pci("0000:06:00.0", 47396, IB_CLASS, marked_bar(2 * MB, 4));
    sys.add_pci("0000:02:00.0", 23108, 0x020000, marked_bar(MB, 9));  // not an InfiniBand controller
    sys.add_pci("0000:00:04.0", 0x11e8, 0x00ff00, marked_bar(MB, 9));  // not of the family
    // Sorting the adapter names as text would put i2c-10 before i2c-2; the expected list needs a
    // sort by number.
    for (int bus : {10, 1, 2}) sys.add_i2c_adapter(bus);

    EXPECT_EQ(listed(-1), (std::vector<std::string>{"/dev/vdt/vt23108_pci_cr0", "/dev/vdt/vt25208_pci_cr0",
                                                     "/dev/vdt/vt23108_pci_cr1", "/dev/vdt/vt47396_pci_cr0",
                                                     "/dev/vdt/i2c-1", "/dev/vdt/i2c-2", "/dev/vdt/i2c-10"}));
    EXPECT_EQ(listed(1 << VTCR_KIND_SWITCH_CR), std::vector<std::string>{"/dev/vdt/vt47396_pci_cr0"});
    EXPECT_EQ(listed(1 << VTCR_KIND_I2C_ADAPTER).size(), 3u);
    EXPECT_EQ(vdevice_simulated("/dev/vdt/vt23108_pci_cr0"), 0);

    // Every spelling of one board reaches that board, and its kind is the family's.
    const struct {
        const char* name;
        unsigned int mark;
        int kind;
    } names[] = {
        {"/dev/vdt/vt23108_pci_cr0", 1, VTCR_KIND_ADAPTER_CR}, {"vt23108_pci_cr1", 2, VTCR_KIND_ADAPTER_CR},
        {"0000:03:00.0", 1, VTCR_KIND_ADAPTER_CR},             {"0000:04:00.0", 3, VTCR_KIND_ADAPTER_CR},
        {"/dev/vdt/vt47396_pci_cr0", 4, VTCR_KIND_SWITCH_CR},  {"0000:02:00.0", 0x090000CA, VTCR_KIND_PCI_BAR},
    };
    for (const auto& n : names) {
        const Outcome o = open_and_read(n.name);
        EXPECT_EQ(o.err, 0) << n.name << ": " << o.text;
        // Only the low byte is compared. A CR-space word such as 0xCA000001 yields the mark, while
        // the plain BAR's 0x090000CA yields 0xCA, the first byte of its file.
        EXPECT_EQ(o.word & 0xFF, n.mark & 0xFF) << n.name;
        EXPECT_EQ(o.kind, n.kind) << n.name;
    }
}

TEST_F(RealDevices, WordsAreBigEndianInCrSpaceAndLittleEndianInAnyOtherBar) {
    FakeSysfs sys;
    std::vector<uint8_t> cr(MB, 0);
    const uint8_t id[4] = {0x12, 0x34, 0x56, 0x78};
    memcpy(cr.data() + 0xF0014, id, 4);
    sys.add_pci("0000:03:00.0", 23108, IB_CLASS, cr);
    std::vector<uint8_t> edu(MB, 0);
    const uint8_t edu_id[4] = {0xED, 0x00, 0x00, 0x01};
    memcpy(edu.data(), edu_id, 4);
    sys.add_pci("0000:00:04.0", 0x11e8, 0x00ff00, edu);

    DeviceHandle* h = vopen("/dev/vdt/vt23108_pci_cr0");
    ASSERT_NE(h, nullptr) << vtcr_strerror(errno);
    unsigned int v = 0;
    ASSERT_EQ(vread4(h, 0xF0014, &v), 4);
    EXPECT_EQ(v, 0x12345678u);
    ASSERT_EQ(vwrite4(h, 0x10, 0xA1B2C3D4), 4);
    vclose(h);

    h = vopen("0000:00:04.0");
    ASSERT_NE(h, nullptr) << vtcr_strerror(errno);
    ASSERT_EQ(vread4(h, 0, &v), 4);
    EXPECT_EQ(v, 0x010000EDu);
    ASSERT_EQ(vwrite4(h, 4, 0xA1B2C3D4), 4);
    vclose(h);

    // The bytes are checked in the file itself, since reading back through the handle would hide a
    // wrong swap that reads and writes share.
    const std::vector<uint8_t> cr_after = read_file(sys.resource("0000:03:00.0"));
    EXPECT_EQ(std::vector<uint8_t>(cr_after.begin() + 0x10, cr_after.begin() + 0x14),
              (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
    const std::vector<uint8_t> edu_after = read_file(sys.resource("0000:00:04.0"));
    EXPECT_EQ(std::vector<uint8_t>(edu_after.begin() + 4, edu_after.begin() + 8),
              (std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
}

TEST_F(RealDevices, AccessesStayInsideTheBarsRealSizeAndOnWords) {
    FakeSysfs sys;
    sys.add_pci("0000:00:04.0", 0x11e8, 0x00ff00, std::vector<uint8_t>(0x1000, 0));  // smaller than a page
    DeviceHandle* h = vopen("0000:00:04.0");
    ASSERT_NE(h, nullptr) << vtcr_strerror(errno);
    unsigned int v = 0;
    EXPECT_EQ(vread4(h, 0xFFC, &v), 4);
    // 0x1000 is the first offset past the end. 0xFFFFFFFC + 4 wraps to 0 in 32 bits, so a bound
    // check on that sum would let it through. 0x2 is inside the BAR but not on a word.
    const struct {
        unsigned int offset;
        const char* text;
    } bad[] = {
        {0x1000, "offset 0x1000 is beyond the registers of 0000:00:04.0: its BAR 0 has 0x1000 bytes"},
        {0xFFFFFFFC, "offset 0xfffffffc is beyond the registers of 0000:00:04.0: its BAR 0 has 0x1000 bytes"},
        {0x2, "offset 0x2 is not a multiple of 4: the registers of 0000:00:04.0 are 32-bit words"},
    };
    for (const auto& b : bad) {
        // Without this reset, the EINVAL of the previous call would satisfy the check by itself.
        errno = 0;
        EXPECT_LT(vread4(h, b.offset, &v), 0);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_STREQ(vtcr_strerror(errno), b.text);
        errno = 0;
        EXPECT_LT(vwrite4(h, b.offset, 0), 0);
        EXPECT_EQ(errno, EINVAL);
    }
    unsigned char bytes[4];
    errno = 0;
    EXPECT_LT(vread64(h, 0, bytes, 4), 0);
    EXPECT_EQ(errno, EOPNOTSUPP);
    vclose(h);
    // An unrelated failure keeps its ordinary text.
    EXPECT_STREQ(vtcr_strerror(EINVAL), strerror(EINVAL));
}

TEST_F(RealDevices, OpenFailuresNameTheCauseAndTheRemedy) {
    FakeSysfs sys;
    sys.add_pci("0000:03:00.0", 23108, IB_CLASS, std::vector<uint8_t>(0x10000, 0));  // 64 KiB: not CR-space
    sys.add_pci("0000:04:00.0", 0x11e8, 0x00ff00, {});                               // no BAR 0
    // An empty vector means no BAR 0 at all, so this one gets a byte that is then cut off, which
    // leaves a resource file of length zero.
    sys.add_pci("0000:05:00.0", 0x11e8, 0x00ff00, {0});
    truncate(sys.resource("0000:05:00.0").c_str(), 0);  // BAR 0 without address space

    // The tree has a single 23108 board, so index 0 is found and fails on its size, while index 1
    // is a well-formed name without a device.
    const struct {
        const char* name;
        int err;
        std::string text;
    } cases[] = {
        {"0000:09:00.0", ENOENT, "no PCI device 0000:09:00.0: lspci -D lists the addresses there are"},
        {"vt23108_pci_cr1", ENOENT, "no real device vt23108_pci_cr1: vdt status lists"},
        {"hca0", ENOENT, "no real device hca0: vdt status lists"},
        {"0000:04:00.0", ENODEV, "0000:04:00.0 has no memory BAR 0 ("},
        {"0000:05:00.0", ENODEV, "BAR 0 of 0000:05:00.0 has no address space assigned"},
        {"vt23108_pci_cr0", EMEDIUMTYPE,
         "BAR 0 of /dev/vdt/vt23108_pci_cr0 (0000:03:00.0) has 0x10000 bytes, too few for the 0x100000 bytes of "
         "a VT23108's CR-space"},
    };
    for (const auto& c : cases) {
        const Outcome o = open_and_read(c.name);
        EXPECT_EQ(o.err, c.err) << c.name;
        // Only the start of the sentence is compared, as some expected texts stop before its end.
        EXPECT_EQ(o.text.substr(0, c.text.size()), c.text) << c.name;
    }
    // Root passes over file permissions, so the refusal can only be provoked as another user.
    if (geteuid() != 0) {
        chmod(sys.resource("0000:03:00.0").c_str(), 0);
        const Outcome o = open_and_read("0000:03:00.0");
        // This board failed with EMEDIUMTYPE above; EACCES now shows that the permission is met
        // before the size is judged.
        EXPECT_EQ(o.err, EACCES);
        EXPECT_NE(o.text.find("register access needs root"), std::string::npos) << o.text;
    }
}

TEST_F(RealDevices, RefusedMappingsAreExplainedByLockdownOrTheDriverHoldingTheDevice) {
    FakeSysfs sys;
    sys.add_pci("0000:03:00.0", 23108, IB_CLASS, std::vector<uint8_t>(MB, 0));
    // The target is filled in by hand because explain_map_failure is given the errno of a refusal
    // and no mapping is tried.
    vtcr::PciTarget t;
    t.address = "0000:03:00.0";
    t.label = "/dev/vdt/vt23108_pci_cr0 (0000:03:00.0)";

    EXPECT_EQ(vtcr::explain_map_failure(t, EPERM), EPERM);
    EXPECT_STREQ(vtcr_strerror(EPERM),
                 "the kernel refuses to map BAR 0 of /dev/vdt/vt23108_pci_cr0 (0000:03:00.0): register access needs "
                 "root (CAP_SYS_RAWIO)");
    sys.set_lockdown("none [integrity] confidentiality");
    EXPECT_EQ(vtcr::explain_map_failure(t, EPERM), EPERM);
    EXPECT_STREQ(vtcr_strerror(EPERM),
                 "the kernel is locked down (integrity) and refuses user access to PCI BARs, so "
                 "/dev/vdt/vt23108_pci_cr0 (0000:03:00.0) cannot be reached: boot without lockdown (lockdown=none, "
                 "or with Secure Boot off)");

    // Lockdown is still in force from the step above, yet EINVAL comes back unchanged. Only a
    // bound driver turns it into EBUSY.
    EXPECT_EQ(vtcr::explain_map_failure(t, EINVAL), EINVAL);
    sys.bind_driver("0000:03:00.0", "ibdrv");
    EXPECT_EQ(vtcr::explain_map_failure(t, EINVAL), EBUSY);
    EXPECT_STREQ(vtcr_strerror(EBUSY),
                 "/dev/vdt/vt23108_pci_cr0 (0000:03:00.0) is held by the kernel driver ibdrv, which keeps its BAR "
                 "to itself: unbind it first (echo 0000:03:00.0 > /sys/bus/pci/drivers/ibdrv/unbind)");
}

TEST_F(RealDevices, AllOnesIsCheckedAgainstTheDevicesPresence) {
    FakeSysfs sys;
    sys.add_pci("0000:03:00.0", 23108, IB_CLASS, std::vector<uint8_t>(MB, 0xFF));
    // Present and decoding memory: all ones is the register's value.
    Outcome o = open_and_read("0000:03:00.0");
    EXPECT_EQ(o.err, 0);
    EXPECT_EQ(o.word, 0xFFFFFFFFu);

    // In little-endian order these are vendor 0x1234, device 0x5A44 (23108) and a command register
    // of 0, whose memory space bit is therefore clear. The device answers, but its all-ones word
    // cannot be taken as a register's value.
    sys.set_config("0000:03:00.0", {0x34, 0x12, 0x44, 0x5A, 0x00, 0x00});
    o = open_and_read("0000:03:00.0");
    EXPECT_EQ(o.err, EIO);
    EXPECT_NE(o.text.find("does not decode its memory space"), std::string::npos) << o.text;

    // A vendor id of 0xFFFF is what a read of configuration space gives when no device responds.
    sys.set_config("0000:03:00.0", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    o = open_and_read("0000:03:00.0");
    EXPECT_EQ(o.err, ENODEV);
    // The literal is exactly 60 characters long, so both sides are cut to the same length and the
    // rest of the sentence is not compared.
    EXPECT_EQ(o.text.substr(0, 60), std::string("/dev/vdt/vt23108_pci_cr0 (0000:03:00.0) no longer answers: i").substr(0, 60));
}

TEST_F(RealDevices, OnlyAnExplicitChoiceReachesRealHardware) {
    FakeSysfs sys;
    sys.add_pci("0000:03:00.0", 23108, IB_CLASS, std::vector<uint8_t>(MB, 0));
    sys.add_i2c_adapter(0);
    // Shows that the tree does hold two devices, so the empty lists below come from the setting
    // alone.
    ASSERT_EQ(listed(-1).size(), 2u);

    // An empty value must act like "sim".
    for (const char* choice : {"sim", ""}) {
        setenv("VTCR_DEVICES", choice, 1);
        EXPECT_EQ(listed(-1).size(), 0u) << choice;  // the simulator directory of this test process is empty
        for (const char* name : {"0000:03:00.0", "/dev/i2c-0"}) {
            const Outcome o = open_and_read(name);
            // Both names can only mean hardware, so the failure is ENODEV with a hint at the
            // setting and not the ENOENT of an unknown name.
            EXPECT_EQ(o.err, ENODEV) << name;
            EXPECT_EQ(o.text, std::string(name) + " names real hardware, and this run reaches simulated devices "
                                                  "only: set VTCR_DEVICES=real to reach it");
        }
    }
    setenv("VTCR_DEVICES", "hw", 1);
    const Outcome o = open_and_read("0000:03:00.0");
    EXPECT_EQ(o.err, EINVAL);
    EXPECT_EQ(o.text, "VTCR_DEVICES is \"hw\": set it to \"real\" for real hardware or \"sim\" (or leave it unset) for "
                      "simulated devices");
    char buffer[64];
    // With a setting that is neither choice, listing fails too and does not return a count of 0.
    EXPECT_LT(vdevices(buffer, sizeof buffer, -1), 0);
}

TEST(RealNames, EachFormAndItsLookalikes) {
    using vtcr::RealName;
    // always_real holds only for a PCI address and for /dev/i2c-N with its /dev/ prefix; the same
    // adapter as i2c-3 leaves it false. Among the lookalikes are a function number of 8, an
    // address without its domain, an address behind /dev/vdt/, and numbers that are missing or
    // carry a sign.
    const struct {
        const char* name;
        RealName::Form form;
        bool always_real;
    } cases[] = {
        {"/dev/vdt/vt23108_pci_cr0", RealName::PCI_TYPE_INDEX, false},
        {"vt25208_pci_cr12", RealName::PCI_TYPE_INDEX, false},
        {"0000:03:00.0", RealName::PCI_ADDRESS, true},
        {"0000:AF:1f.7", RealName::PCI_ADDRESS, true},
        {"/dev/i2c-3", RealName::I2C_ADAPTER, true},
        {"/dev/vdt/i2c-3", RealName::I2C_ADAPTER, false},
        {"i2c-3", RealName::I2C_ADAPTER, false},
        {"0000:03:20.0", RealName::NONE, false},  // device numbers end at 0x1f
        {"0000:03:00.8", RealName::NONE, false},
        {"03:00.0", RealName::NONE, false},
        {"/dev/vdt/0000:03:00.0", RealName::NONE, false},
        {"/dev/i2c-", RealName::NONE, false},
        {"/dev/i2c-+1", RealName::NONE, false},
        {"vt23108_pci_cr", RealName::NONE, false},
        {"vtx_pci_cr0", RealName::NONE, false},
        {"vt23108_pci0", RealName::NONE, false},
        {"hca0", RealName::NONE, false},
    };
    for (const auto& c : cases) {
        const RealName r = vtcr::parse_real_name(c.name);
        EXPECT_EQ(r.form, c.form) << c.name;
        EXPECT_EQ(r.always_real, c.always_real) << c.name;
    }
    // The lower-case spelling matters because address_target compares addresses as plain strings
    // with the directory names of sysfs.
    EXPECT_EQ(vtcr::parse_real_name("0000:AF:1f.7").pci_address, "0000:af:1f.7");
    const RealName typed = vtcr::parse_real_name("vt25208_pci_cr12");
    EXPECT_EQ(typed.device_id, 25208u);
    EXPECT_EQ(typed.index, 12u);
}

}  // namespace
