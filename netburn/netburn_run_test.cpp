/*
 * Runs netburn_main in this process, first on command lines that end before a server is contacted,
 * then against simulated adapters. The fixture creates the device files, writes a version 2.5.0
 * image and serves the devices through an in-process server; afterwards the fwburn program or the
 * raw flash bytes show what each device holds. Several tests keep the server in a block of its
 * own, so that it is gone before the device files are opened again.
 */
#include "netburn/netburn_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "tests/support/korva_test_support.h"
#include "netburn/messages.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "tests/support/hca_img_file.h"

namespace {

struct Outcome {
    int status;
    std::string out;
};

// Collects what the call writes to stdout. Since it runs in this process, a test can keep its own
// server or proxy alive around it.
Outcome netburn(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    const int status = netburn_main("netburn", args);
    return {status, testing::internal::GetCapturedStdout()};
}

// Always 16 digits, so it matches the GUIDs in netburn's messages. The cast is there because
// uint64_t need not be the type that %llx expects.
std::string guid_text(uint64_t g) { return format_text("0x%016llx", static_cast<unsigned long long>(g)); }

// No server is started, because every row stops earlier. The last row gets furthest: it passes the
// server and target checks and fails on opening the image.
TEST(NetburnCommandLine, SwitchesAndTheirRefusals) {
    const std::string help = std::string("netburn\n") + netburn_msg::HELP_TEXT;
    // Some rows pin the order of the switch table. "-v" means version because that entry is tried
    // before vv, and a lone "-" means f, the first entry, which then misses its value. "-j" and
    // "--jso" are refused because json has to be given whole. In the row with "10,zz", the 10 is
    // already stored when zz fails, hence 1 device in the JSON.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{}, 1, help},
        {{"-h"}, 0, help},
        {{"--help"}, 0, help},
        {{"-v"}, 0, "netburn 1.0.0, KORVA KORVA_BLD_VER, BUILD D\n"},
        {{"-vv"}, 0, "netburn 1.0.0, KORVA KORVA_BLD_VER, BUILD D, CVS Revision: 2879 $\n"},
        {{"-m", "3"}, 1, "Illegal value to -m flag: 3\n"},
        {{"-m=16"}, 1, "Illegal value to -m flag: 16\n"},
        {{"-m", "5x"}, 1, "Bad argument to -m flag\n"},
        {{"-s"}, 1, "Missed parameter after \"-s\" switch\n"},
        {{"--file", "a.img"}, 1, "Invalid switch \"--file\" is specified.\n"},
        {{"-j"}, 1, "Invalid switch \"-j\" is specified.\n"},
        {{"--jso"}, 1, "Invalid switch \"--jso\" is specified.\n"},
        {{"--json", "-f", "a.img", "-g", "10"}, 1, "-E- -s <server> flag must be specified\n"},
        {{"--json", "-g", "10,zz"},
         1,
         "\r-E- BURN FAILED:ALL:Error parsing guid #1 in the given list.\n"
         R"({"result": "failed", "devices": 1, "burnt": 0, "failed": 1, "skipped": 0, "failed_guids": [], )"
         R"("error": "Error parsing guid #1 in the given list."})" "\n"},
        {{"a.img"}, 1, "Unexpected parameter \"a.img\" is specified.\n"},
        {{"-g", "10,zz,12"}, 1, "\r-E- BURN FAILED:ALL:Error parsing guid #1 in the given list.\n"},
        {{"-f=a.img", "-f", "b.img"},
         1,
         "\r-E- BURN FAILED:ALL:FW image file may be specified onyl once.\nNew FW image file: \"b.img\", Old FW image "
         "file: \"a.img\"\n\n"},
        {{"-f", "a.img", "-g", "10"}, 1, "-E- -s <server> flag must be specified\n"},
        {{"-f", "a.img", "-s", "IB:h:1"}, 1, "-E- No target devices given (-g <guids> flag).\n"},
        {{"-V", "DEBUG", "-"}, 1, "-W- Setting verbosity to DEBUG ignored (not yet implemented)\nMissed parameter after \"-f\" switch\n"},
        {{"-f", "x.bin", "-s", "IB:h:1", "-g", "0x10"}, 1, "\r-E- BURN FAILED:ALL:FW file type 'bin' not yet supported\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = netburn(c.args);
        EXPECT_EQ(o.status, c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(o.out, c.out) << testing::PrintToString(c.args);
    }
}

// Adapters that hold version 1.2.3 and a version 2.5.0 image file to burn.
class NetburnBurnTest : public FabricTest {
protected:
    static constexpr uint64_t BASE = 0x0002c90000010000;
    // GUIDs lie 0x100 apart, which leaves room for the four consecutive ones each adapter owns:
    // adapter 1 has those ending in 10100 to 10103.
    uint64_t guid(int i) const { return BASE + 0x100 * uint64_t(i); }

    // The type is the one new_image() writes into the image, so these adapters aren't refused as
    // foreign.
    void make_adapters(int count) {
        for (int i = 0; i < count; ++i) make_adapter(name(i), 23108, guid(i));
    }
    std::string name(int i) const { return "hca" + std::to_string(i); }
    std::vector<std::string> names(int count) const {
        std::vector<std::string> all;
        for (int i = 0; i < count; ++i) all.push_back(name(i));
        return all;
    }
    // The comma goes before each item but the first, since netburn refuses an empty item.
    // targets(2) is "0x0002c90000010000,0x0002c90000010100".
    std::string targets(int count) const {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + guid_text(guid(i));
        return list;
    }
    // Takes the recipe by value and replaces only its info entries, so a caller's other settings,
    // such as is_version, survive. Each call writes to the same path and overwrites the previous
    // image.
    std::string new_image(HcaImageRecipe recipe = {}) {
        recipe.info = {info_format(), info_fw_version(2, 5, 0), info_device_id(23108), info_psid("VT_0000000001")};
        const std::string path = file("new.img");
        EXPECT_TRUE(write_hca_img(path, build_hca_image(recipe)));
        return path;
    }
    // The device boots the new version, keeps its own GUIDs and VSD, and verifies.
    void expect_new_firmware(int i) {
        // The answer comes from fwburn working on the device itself, not from anything netburn
        // reported.
        const RunResult q = run("fwburn", {"-d", name(i), "query"});
        EXPECT_EQ(q.status, 0) << q.out;
        EXPECT_NE(q.out.find("FW Version:      2.5.0\n"), std::string::npos) << q.out;
        EXPECT_NE(q.out.find(format_text("GUIDs:           %016llx %016llx %016llx %016llx",
                                         static_cast<unsigned long long>(guid(i)),
                                         static_cast<unsigned long long>(guid(i) + 1),
                                         static_cast<unsigned long long>(guid(i) + 2),
                                         static_cast<unsigned long long>(guid(i) + 3))),
                  std::string::npos)
            << q.out;
        EXPECT_NE(q.out.find("VSD:             VSD of " + name(i) + "\n"), std::string::npos) << q.out;
        expect_verifies(i);
    }
    // netburn through korvasim; the server has let go of the devices on return.
    RunResult burn_through_korva(const std::vector<std::string>& devices, std::vector<std::string> args) {
        InProcessKorva korva(devices);
        // The address is known only once the server is up, so -s is added here and callers leave
        // it out.
        args.insert(args.end(), {"-s", korva.text()});
        return run("netburn", args);
    }
    void expect_verifies(int i) {
        const RunResult v = run("fwburn", {"-d", name(i), "verify"});
        EXPECT_EQ(v.status, 0) << name(i) << v.out;
    }
    // Copies the bytes out, because the pointers into the device's flash are of no use once d is
    // destroyed on return.
    std::vector<uint8_t> flash(int i) {
        sim::Device d;
        EXPECT_TRUE(d.open(sim::device_file(name(i)))) << d.err();
        return std::vector<uint8_t>(d.flash(), d.flash() + d.flash_size());
    }
    // Taken before and after a run, two of these show whether any byte of any device changed.
    std::vector<std::vector<uint8_t>> flashes(int count) {
        std::vector<std::vector<uint8_t>> all;
        for (int i = 0; i < count; ++i) all.push_back(flash(i));
        return all;
    }
    // The image as a text file that ends `lines` lines after the first line
    // that begins with `at` (before it, for 0): what an interrupted writer leaves.
    std::string cut_img(const HcaImage& image, const std::string& at, int lines) {
        write_hca_img(file("whole.img"), image);
        std::ifstream in(file("whole.img"));
        std::string text;
        // -1 means that the line hasn't been met yet; from then on it counts the lines still to be
        // kept.
        int left = -1;
        // With lines = 3 the matching line and the two after it are kept: left is set to 3 and
        // drops to 0 on the third line, which is still appended before the loop condition stops.
        // With 0 the break leaves the matching line out. If nothing matches, the whole text is
        // copied.
        for (std::string line; std::getline(in, line) && left != 0; text += line + "\n") {
            if (left < 0 && line.rfind(at, 0) == 0) left = lines;
            if (left == 0) break;
            if (left > 0) --left;
        }
        write_text(file("cut.img"), text);
        return file("cut.img");
    }
    // The device boots its second copy, whose pointer sector points at the
    // first copy's place (with the image size given, when one is), the first
    // pointer sector invalid.
    void load_second_copy_at_first_place(int i, std::optional<uint32_t> size = {}) {
        HcaImageRecipe recipe;
        // The load below replaces the adapter's content, so the recipe repeats its GUIDs and VSD;
        // expect_new_firmware() looks for both after the burn.
        recipe.guids = {guid(i), guid(i) + 1, guid(i) + 2, guid(i) + 3};
        recipe.vsd = "VSD of " + name(i);
        HcaImage old = build_hca_image(recipe);
        // The pointer sectors are sectors 1 and 2, at s and 2 * s. The first word of each gives
        // the image's address and the next one its size.
        const uint32_t s = old.sector_size;
        old.set_word(2 * s, old.images[0].start);
        if (size) old.set_word(2 * s + 4, *size);
        // Must follow both changes above, so that the seal covers the new address and size and the
        // second pointer sector stays valid.
        old.reseal_pointer_sector(2 * s);
        // Not resealed on purpose: the first pointer sector has to be invalid, so that the device
        // boots through the second.
        old.set_word(s + 8, 0);
        write_file(file("moved.bin"), old.bytes);
        vtsim({"load", name(i), file("moved.bin")});
    }
    // The device still boots the version it had before the run.
    void expect_old_firmware(int i) {
        // Version 1.2.3 is what the adapters start with, so finding it shows that the burn never
        // switched this device over.
        const RunResult q = run("fwburn", {"-d", name(i), "query"});
        EXPECT_NE(q.out.find("FW Version:      1.2.3\n"), std::string::npos) << name(i) << q.out;
        expect_verifies(i);
    }
};

TEST_F(NetburnBurnTest, FourAdaptersBurntFailsafeInOneRun) {
    make_adapters(4);
    const std::string image = new_image();
    const RunResult r = burn_through_korva(names(4), {"-f", image, "-g", targets(4)});
    EXPECT_EQ(r.status, 0) << r.out;
    // Fresh adapters have two valid images, so all four fall under the same heading and are burnt
    // together.
    EXPECT_NE(r.out.find("-I- Total devices:      4\n-I- Both images valid:  4\n-I- No image valid:     0\n"
                         "-I- First  image valid: 0\n-I- Second image valid: 0\n\n-I- Burning new FW to 4 device(s).\n"),
              std::string::npos)
        << r.out;
    // Matched together with the success line, which pins the invalidation of the first image as
    // the last step of the burn.
    EXPECT_NE(r.out.find("\r\\ Invalidating first  image                          -  OK \n-I- BURN SUCCEEDED\n"),
              std::string::npos)
        << r.out;
    for (int i = 0; i < 4; ++i) expect_new_firmware(i);
}

TEST_F(NetburnBurnTest, ACurrentImageInTheWayOfTheNewFirstCopyIsMovedFirst) {
    make_adapters(2);
    // Only adapter 1 is altered, so the run has to treat two devices in different states and still
    // burn both.
    load_second_copy_at_first_place(1);

    const std::string image = new_image();
    const RunResult o = burn_through_korva(names(2), {"-f", image, "-g", targets(2)});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_NE(o.out.find("-I- Second image valid: 1\n"), std::string::npos) << o.out;
    // Both addresses are 30000 because the helper pointed the second pointer sector at the first
    // copy's place, which is also where the move puts the image.
    EXPECT_NE(o.out.find("-I- Device: " + guid_text(guid(1)) +
                         ": New image too big to fit as first image. Moving image position on the device\n"
                         "-I- Copying device image from address 30000 to 30000.\n"),
              std::string::npos)
        << o.out;
    // The moved device rejoins the other one: the new image goes to 2 devices, not 1.
    EXPECT_NE(o.out.find("-I- Burning new FW to 2 device(s).\n"), std::string::npos) << o.out;
    for (int i = 0; i < 2; ++i) expect_new_firmware(i);
}

TEST_F(NetburnBurnTest, AChangedInvariantSectorIsUpdated) {
    make_adapters(2);
    HcaImageRecipe recipe;
    // Differs from the invariant sector version on the adapters, which is what triggers the
    // update.
    recipe.is_version = 2;
    const std::string image = new_image(recipe);
    const RunResult o = burn_through_korva(names(2), {"-f", image, "-g", targets(2)});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_NE(o.out.find("-I- Changes in invariant sector detected for 2 devices.\n"
                         "-I- Updating invariant sector (non failsafe) ...  Done.\n"),
              std::string::npos)
        << o.out;
    for (int i = 0; i < 2; ++i) {
        expect_new_firmware(i);
        // Reads the version back from each device, since the message alone wouldn't prove that the
        // sector was written.
        EXPECT_NE(run("fwburn", {"-d", name(i), "query"}).out.find("I.S. Version:    2\n"), std::string::npos);
    }
}

// A device that loses power at any point of the burn is reported alone, the
// others finish, and after power returns every device verifies.
TEST_F(NetburnBurnTest, PowerCutOnOneDeviceLeavesEveryDeviceBootable) {
    // The cuts range from early to late in the burn, so the device is stopped in different states.
    for (const char* cut : {"3", "60", "250", "700"}) {
        SCOPED_TRACE(cut);
        make_adapters(2);
        const std::string image = new_image();
        vtsim({"fault", name(1), "power-cut-after", cut});
        {
            // The block ends the server before the fault is cleared and the devices are examined.
            InProcessKorva korva(names(2));
            const Outcome o = netburn({"-f", image, "-s", korva.text(), "-g", targets(2)});
            EXPECT_EQ(o.status, 1) << o.out;
            // The failure must carry the device's own GUID. With ALL in its place, the whole run
            // would have been given up.
            EXPECT_NE(o.out.find("\r-E- BURN FAILED:" + guid_text(guid(1)) + ":"), std::string::npos) << o.out;
            EXPECT_TRUE(o.out.ends_with("-E- BURN FAILED ON 1 OF 2 DEVICES\n")) << o.out;
        }
        vtsim({"fault", name(1), "power-on"});
        expect_new_firmware(0);
        // Only verified, with no version expected: which firmware the device boots depends on how
        // far the burn had come when power went.
        expect_verifies(1);
        // The next pass creates adapters with the same names, so these have to go first.
        vtsim({"remove", name(0)});
        vtsim({"remove", name(1)});
    }
}

TEST_F(NetburnBurnTest, ADroppedConnectionFailsTheRunForAllAndLeavesDevicesBootable) {
    make_adapters(2);
    const std::string image = new_image();
    // The adapters are made once, outside the loop, so each later drop meets the devices as the
    // run before left them.
    for (long drop : {6, 14, 30}) {
        SCOPED_TRACE(drop);
        ServerOptions options;
        options.drop_after = drop;
        InProcessKorva korva(names(2), options);
        const Outcome o = netburn({"-f", image, "-s", korva.text(), "-g", targets(2)});
        EXPECT_EQ(o.status, 1);
        // All devices share the one connection, so its loss is reported for ALL and not per GUID.
        // The port is asked of the server because each pass starts a new one.
        EXPECT_NE(o.out.find("\r-E- BURN FAILED:ALL:Failed remote read from server 127.0.0.1:" +
                             std::to_string(korva.port()) + ". Connection closed by peer.\n"),
                  std::string::npos)
            << o.out;
        // Only bootability is required here; a device may hold either version after the connection
        // is lost.
        for (int i = 0; i < 2; ++i) expect_verifies(i);
    }
}

// Images that would leave a device unbootable are refused before the server
// is asked anything: a byte of a section whose CRC the burn does not
// recompute, and a file that ends inside a section.
TEST_F(NetburnBurnTest, CorruptOrIncompleteImagesAreRefusedBeforeAnyWrite) {
    make_adapters(2);
    HcaImageRecipe recipe;
    // The same entries as in new_image(), so device type and version give no reason to refuse:
    // what stops each file is its damage.
    recipe.info = {info_format(), info_fw_version(2, 5, 0), info_device_id(23108), info_psid("VT_0000000001")};
    const HcaImage good = build_hca_image(recipe);
    const auto before = flashes(2);
    // The rows build their files only when called, one at a time. The two cut files are caught at
    // different stages: one that ends inside a section fails while it is read, whereas one that
    // ends between sections reads well and fails the check of the first copy.
    const struct {
        const char* what;
        std::function<std::string()> write;
        std::string message;
    } cases[] = {
        {"a data word of the first copy's last section",
         [&] {
             HcaImage bad = good;
             const HcaPlaced& s = bad.images[0].sections.back();
             // XOR flips a single bit, so the word is sure to differ from the good one whatever it
             // held. The section's CRC is left as it was and no longer matches.
             bad.set_word(s.data_at(), bad.word(s.data_at()) ^ 0x00010000);
             write_hca_img(file("bad.img"), bad);
             return file("bad.img");
         },
         "The image can't be burnt: its first copy, as it would be written, fails the check: "},
        {"the invariant boot code",
         [&] {
             HcaImage bad = good;
             // The same one-bit change, this time in code that lies outside both image copies.
             bad.set_word(good.invariant_boot.data_at(), bad.word(good.invariant_boot.data_at()) ^ 1);
             write_hca_img(file("bad.img"), bad);
             return file("bad.img");
         },
         "The image can't be burnt: its first copy, as it would be written, fails the check: "},
        {"a file cut inside a section of the first copy",
         [&] { return cut_img(good, "START Image0_s3", 3); },
         "/cut.img: The file ends inside section Image0_s3: it is incomplete.\n"},
        {"a file cut before a section of the first copy",
         [&] { return cut_img(good, "START Image0_s4", 0); },
         "The image can't be burnt: its first copy, as it would be written, fails the check: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.write();
        const RunResult r = burn_through_korva(names(2), {"-f", path, "-g", targets(2)});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("\r-E- BURN FAILED:ALL:"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Burning"), std::string::npos) << r.out;
        // Compared inside EXPECT_TRUE, so that a mismatch doesn't print whole flashes.
        EXPECT_TRUE(flashes(2) == before);
    }
}

// A device that fails is reported on its own line and the others are burnt,
// but the run says how many failed and exits 1: from the server, for a device
// of another type than the image's, and for a device whose pointer sector
// gives an image size that no flash holds.
TEST_F(NetburnBurnTest, APartlyFailedRunEndsWithItsCountAndExitsOne) {
    make_adapters(3);
    // Takes the GUID after those of the three adapters, so targets(4) includes it although
    // names(3) doesn't.
    make_adapter("other", 25208, guid(3));
    // hca2's image size is one that wraps a 32-bit count of bytes to read.
    load_second_copy_at_first_place(2, 0xFFFFFFFE);
    // Taken after the altered image is loaded, as this is the state that the refused move must
    // leave alone.
    const std::vector<uint8_t> hca2 = flash(2);

    ServerOptions options;
    options.fail_devices = {name(1)};
    const std::string image = new_image();
    std::vector<std::string> devices = names(3);
    devices.push_back("other");
    // Declared outside the block, so that the output can be checked after the server has released
    // the devices.
    Outcome o;
    {
        InProcessKorva korva(devices, options);
        o = netburn({"-f", image, "-s", korva.text(), "-g", targets(4)});
    }
    EXPECT_EQ(o.status, 1) << o.out;
    // This refusal comes from netburn's own type check, before the burn starts; the next one is
    // injected by the server.
    EXPECT_NE(o.out.find("\r-E- BURN FAILED:" + guid_text(guid(3)) +
                         ":The image is for device type 23108, the device is a VT25208. Can't burn\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\r-E- BURN FAILED:" + guid_text(guid(1)) + ":Injected failure\n"), std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\r-E- BURN FAILED:" + guid_text(guid(2)) +
                         ":The device's image (fffffffe bytes at 30000) can't be moved to 30000"),
              std::string::npos)
        << o.out;
    // The three are hca1, hca2 and "other"; only hca0 is burnt.
    EXPECT_TRUE(o.out.ends_with("-E- BURN FAILED ON 3 OF 4 DEVICES\n")) << o.out;
    expect_new_firmware(0);
    expect_old_firmware(1);
    // Compared byte for byte: a move that is refused for its size must not have written anything
    // at all.
    EXPECT_TRUE(flash(2) == hca2);
}

// With -c nothing is written to any device; each adapter's line says what a
// burn would do to it.
TEST_F(NetburnBurnTest, CheckOnlyWritesNothingAndSaysWhatABurnWouldDo) {
    make_adapters(3);
    // hca1 has only its first copy valid, hca2 only its second, at the first copy's place.
    {
        // The block closes the device again before the server opens it.
        sim::Device d;
        ASSERT_TRUE(d.open(sim::device_file(name(1)))) << d.err();
        // Clears the word at offset 8 of the second pointer sector: 2 * 0x10000 + 8 = 0x20008. It
        // is the counterpart of what load_second_copy_at_first_place() does to the first pointer
        // sector.
        std::fill_n(d.flash() + 0x20008, 4, 0);
    }
    load_second_copy_at_first_place(2);
    HcaImageRecipe changed;
    changed.is_version = 2;
    const std::string image = new_image(changed);
    // Has to come after both devices are altered, or the comparison would fail on the test's own
    // changes.
    const auto before = flashes(3);

    // hca0 has both images valid, hca1 the first and hca2 the second, so each of those counts is 1
    // and "No image valid" is 0. With -n the whole image would be burnt, so neither the counts nor
    // the move and invariant sector lines appear.
    const struct {
        std::vector<std::string> args;
        std::string lines;
    } cases[] = {
        {{"-c"},
         "-I- Device: " + guid_text(guid(0)) + ": would update the invariant sector (non failsafe)\n" +
             "-I- Device: " + guid_text(guid(1)) + ": would update the invariant sector (non failsafe)\n" +
             "-I- Device: " + guid_text(guid(2)) + ": would update the invariant sector (non failsafe)\n" +
             "-I- Total devices:      3\n-I- Both images valid:  1\n-I- No image valid:     0\n"
             "-I- First  image valid: 1\n-I- Second image valid: 1\n\n" +
             "-I- Device: " + guid_text(guid(2)) + ": would move its image from address 30000 to 30000\n" +
             "-I- Device: " + guid_text(guid(0)) + ": would burn the new FW as its second image\n" +
             "-I- Device: " + guid_text(guid(1)) + ": would burn the new FW as its second image\n" +
             "-I- Device: " + guid_text(guid(2)) + ": would burn the new FW as its second image\n" +
             "-I- BURN SUCCEEDED\n"},
        {{"-c", "-n"},
         "-I- Device: " + guid_text(guid(0)) + ": would burn the whole image (not failsafe)\n" +
             "-I- Device: " + guid_text(guid(1)) + ": would burn the whole image (not failsafe)\n" +
             "-I- Device: " + guid_text(guid(2)) + ": would burn the whole image (not failsafe)\n" +
             "-I- BURN SUCCEEDED\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-f", image, "-g", targets(3)});
        const RunResult r = burn_through_korva(names(3), args);
        EXPECT_EQ(r.status, 0) << r.out;
        // The leading blank line pins where the report starts; without it, unexpected lines ahead
        // of the listed ones would go unnoticed.
        EXPECT_TRUE(r.out.ends_with("\n\n" + c.lines)) << r.out;
        EXPECT_TRUE(flashes(3) == before);
    }
}

// The run's summary lines rebuilt from the last line of its JSON form by a
// real parser, then what the text leaves out.
const char* const SUMMARY_FROM_JSON = R"py(import json, sys
d = json.load(sys.stdin)
assert d["devices"] == d["burnt"] + d["failed"] + d["skipped"]
if d["result"] == "succeeded":
    print("-I- BURN SUCCEEDED")
else:
    print("-I- Devices burnt: %d, failed: %d, skipped: %d" % (d["burnt"], d["failed"], d["skipped"]))
    print("-E- BURN FAILED ON %d OF %d DEVICES" % (d["failed"], d["devices"]))
print(json.dumps({k: d[k] for k in ("failed_guids", "skipped", "error")}, sort_keys=True), end="")
)py";

TEST_F(NetburnBurnTest, TheSummaryInJsonCarriesTheCountsOfTheTextForm) {
    make_adapters(3);
    const std::string image = new_image();
    ServerOptions failing;
    failing.fail_devices = {name(1)};
    // In the first row one of three devices fails, which leaves 2 burnt and 0 skipped. In the
    // second nothing is burnt, so all 3 are skipped. The rest field lists its keys in sorted
    // order, as the script prints them.
    const struct {
        std::vector<std::string> extra;
        ServerOptions options;
        int status;
        std::string summary;  // the text form's last lines
        std::string rest;
    } cases[] = {
        {{}, failing, 1, "-I- Devices burnt: 2, failed: 1, skipped: 0\n-E- BURN FAILED ON 1 OF 3 DEVICES\n",
         R"({"error": null, "failed_guids": [")" + guid_text(guid(1)) + R"("], "skipped": 0})"},
        {{"-c"}, {}, 0, "-I- BURN SUCCEEDED\n", R"({"error": null, "failed_guids": [], "skipped": 3})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        // The text run goes first, so in the failing case hca0 and hca2 already hold the new image
        // when the JSON run starts; its counts must be the same all the same.
        for (bool json : {false, true}) {
            Outcome o;
            {
                InProcessKorva korva(names(3), c.options);
                std::vector<std::string> args = c.extra;
                if (json) args.push_back("--json");
                args.insert(args.end(), {"-f", image, "-s", korva.text(), "-g", targets(3)});
                o = netburn(args);
            }
            EXPECT_EQ(o.status, c.status) << o.out;
            if (!json) {
                EXPECT_TRUE(o.out.ends_with("\n" + c.summary)) << o.out;
                continue;
            }
            // Starting at size - 2 skips the newline that ends the output and finds the one before
            // the last line. For "a\nb\n" that is index 1, so last is 2 and the rest is "b\n". If
            // there is only one line, npos + 1 gives 0 and all of it is taken.
            const size_t last = o.out.rfind('\n', o.out.size() - 2) + 1;
            // The JSON line has to replace the text summary, not follow it.
            for (const char* text_form : {"BURN SUCCEEDED", "BURN FAILED ON", "Devices burnt"})
                EXPECT_EQ(o.out.substr(0, last).find(text_form), std::string::npos) << o.out;
            RunOptions parse;
            parse.input = o.out.substr(last);
            // The script's assert also checks that burnt, failed and skipped add up to devices; if
            // they don't, Python exits with a status other than 0.
            const RunResult rebuilt = run_program("/usr/bin/python3", {"-c", SUMMARY_FROM_JSON}, parse);
            ASSERT_EQ(rebuilt.status, 0) << rebuilt.err << o.out;
            // The script ends its last print without a newline, so the expected text has none
            // after rest.
            EXPECT_EQ(rebuilt.out, c.summary + c.rest);
        }
    }
}

// A server that acknowledges one device's single-device writes without making
// them (the field values and CRC words each device gets alone): what that
// device holds is read back and found wrong before its old copy is given up.
TEST_F(NetburnBurnTest, FieldWritesAServerDropsAreFoundBeforeTheOldCopyIsGivenUp) {
    make_adapters(2);
    const std::string image = new_image();
    Outcome o;
    {
        InProcessKorva korva(names(2));
        std::unique_ptr<ClientSocket> upstream;
        // The 1 limits the match to writes for a single device, and the blank at the end closes
        // the GUID. Writes that go to both adapters at once don't match and are passed on.
        const std::string dropped = "vsFlashWriteMulti 1 " + guid_text(guid(1)) + " ";
        // The handler captures upstream and dropped by reference. Both are declared before the
        // proxy and so outlive it.
        FakeKorva proxy([&](const std::string& request) -> std::string {
            // Answers for the server without forwarding the request, so netburn takes the write as
            // done while the flash stays unchanged.
            if (request.rfind(dropped, 0) == 0) return "ACK";
            // Connects on the first forwarded request and keeps the connection, so all later
            // requests reach the real server over the same one.
            if (!upstream) {
                upstream = std::make_unique<ClientSocket>();
                upstream->connect("127.0.0.1", korva.port());
            }
            // Here Respond() carries the request to the real server; the answer is read next and
            // goes back to netburn unchanged.
            upstream->Respond(request);
            return upstream->receive();
        });
        o = netburn({"-f", image, "-s", proxy.text(), "-g", targets(2)});
    }
    EXPECT_EQ(o.status, 1) << o.out;
    // The lost write is acknowledged, so it can only show up when the data is read back.
    EXPECT_NE(o.out.find("\r-E- BURN FAILED:" + guid_text(guid(1)) + ":Error verifying data on address "),
              std::string::npos)
        << o.out;
    EXPECT_TRUE(o.out.ends_with("-E- BURN FAILED ON 1 OF 2 DEVICES\n")) << o.out;
    expect_new_firmware(0);
    // The failed check must come before the old copy is given up: the device still boots 1.2.3 and
    // verifies.
    expect_old_firmware(1);
}

}  // namespace
