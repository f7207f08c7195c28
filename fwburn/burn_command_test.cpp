// burn and bb on simulated adapters: first installs, failsafe updates in both
// modes, what is carried over from the flash, the questions, and every refusal
// leaving the flash untouched. The burner runs in process on a virtual clock;
// the transcripts and the terminal questions run the built fwburn.
#include <gtest/gtest.h>

#include "common/be_words.h"
#include "fwburn/command_context.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/memory_source_test.h"
#include "fwburn/run.h"
#include "tests/support/hca_image.h"
#include "tests/support/hostile_images.h"
#include "tests/support/in_process.h"
#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

// A simulated board and its flash chip. The device id is text because it goes on the simulator's
// command line; recipe() turns it into a number for the image. The sector size must suit the chip,
// since it places the pointer sectors: at 0x10000 and 0x20000 with 0x10000-byte sectors, at
// 0x20000 and 0x40000 with 0x20000-byte ones.
struct Adapter {
    const char* chip;
    const char* dev_id;
    bool spi;
    uint32_t sector;
    int ports;
};

const Adapter AMD = {"amd-4m", "23108", false, 0x10000, 2};
const Adapter INTEL = {"intel-4m", "23108", false, 0x20000, 2};
const Adapter SPI = {"spi-2m", "25204", true, 0x10000, 1};
const Adapter NEW_GEN = {"spi-4m", "25408", false, 0x10000, 2};  // SPI flash always: no strap to give

// The base given with -guid. The four GUIDs written from it are consecutive: node at +0, port 1 at
// +1, port 2 at +2, system image at +3.
const uint64_t BOARD_GUID = 0x0002C90000001000;

// Matches the text at whatever position it occurs, so separate calls say nothing about order.
// Tests that care about order put the steps into one string.
bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// Fixture that keeps one simulated device, "hca", in the test's directory. create() has to come
// first: it makes the device and sets adapter_, whose sector size the recipe, on_flash() and
// signed_sectors() rely on. load() and dump() reach the flash through the simulator, so state is
// set up and checked without the burner under test.
class BurnTest : public SimDirTest {
protected:
    void create(const Adapter& adapter) {
        // Kept for the later helpers, which build images and find pointer sectors by this
        // adapter's sector size.
        adapter_ = adapter;
        std::vector<std::string> args = {"create", "hca", "--dev-id", adapter.dev_id, "--flash", adapter.chip};
        if (adapter.spi) args.insert(args.end(), {"--flash-type", "spi"});
        vtsim(args);
    }

    // An image for this adapter's sectors: version 1.minor.0, its own GUIDs.
    HcaImageRecipe recipe(uint16_t minor) const {
        // The minor version is also added to the GUIDs, so a result shows where it came from:
        // recipe(2) has node GUID 0x0002C90100000002, and finding ...0001 on the flash after
        // burning it means the GUID was carried over from recipe(1).
        HcaImageRecipe s;
        s.sector_size = adapter_.sector;
        // The order of these entries matters: the refusal tests replace the device id as info[2].
        s.info = {info_format(), info_fw_version(1, minor, 0), info_device_id(uint16_t(std::stoi(adapter_.dev_id))),
                  info_psid("VT_0000000001")};
        // In order node, port 1, port 2, system image. Dropping the last entry gives an image with
        // room for three GUIDs.
        s.guids = {0x0002C90100000000ull + minor, 0x0002C90100000100ull + minor, 0x0002C90100000200ull + minor,
                   0x0002C90100000300ull + minor};
        return s;
    }
    // Returns the path, ready to follow -i. The default name is reused, so a second save
    // overwrites the first; messages that quote the path can therefore be built from
    // file("fw.bin").
    std::string save(const HcaImage& image, const std::string& name = "fw.bin") {
        write_file(file(name), image.bytes);
        return file(name);
    }
    // One file per minor version, such as "fw-2", so images of different versions do not overwrite
    // each other.
    std::string image_file(uint16_t minor) { return save(build_hca_image(recipe(minor)), "fw-" + std::to_string(minor)); }
    // Puts bytes on the flash as they are, the way a production line would.
    void load(const std::vector<uint8_t>& bytes) {
        write_file(file("load.bin"), bytes);
        vtsim({"load", "hca", file("load.bin")});
    }
    void load(const HcaImage& image) { load(image.bytes); }
    // Reads the flash back through the simulator rather than through fwburn. Comparing dumps from
    // before and after a run is how the tests show that a refusal wrote nothing.
    std::vector<uint8_t> dump() {
        vtsim({"dump", "hca", file("dump.bin")});
        return read_file(file("dump.bin"));
    }

    // Runs a fwburn command on the device, verify and query included. The arguments are taken by
    // value, so a caller can use its list again for a second run.
    RunResult burn(std::vector<std::string> args, RunOptions options = {}) {
        args.insert(args.begin(), {"-d", "hca"});
        // A run that needs terminal input goes to the built program. The in-process run has no
        // terminal, so a question that -y does not answer counts as "no".
        if (options.terminal_input) return program(args, std::move(options));
        return run_in_process(run_fwburn, "fwburn", args, options);
    }
    // The built fwburn, as the user runs it.
    RunResult program(std::vector<std::string> args, RunOptions options = {}) {
        // Adds no device option, unlike burn(): a direct caller passes "-d hca" itself.
        return run("fwburn", args, std::move(options));
    }

    // What the flash holds, read as query reads it.
    ImageInfo on_flash() {
        // The record is read from the primary image if its pointer sector is signed, else from the
        // secondary. It is not a check of the whole image, which is what expect_verifies() is for.
        MemorySource src(dump(), adapter_.sector);
        ImageInfo info;
        LastError err;
        // A failed read marks the test as failed but does not stop it; the caller then compares
        // whatever the record holds.
        EXPECT_TRUE(read_image_record(src, info, err, MessageSink::silent())) << err.err();
        return info;
    }
    // Which pointer sectors carry the signature: bit 0 primary, bit 1 secondary.
    int signed_sectors() {
        // The pointer sectors are sectors 1 and 2, right after the invariant sector. A result of 1
        // means just the primary is signed, 2 just the secondary, 3 both.
        const std::vector<uint8_t> bytes = dump();
        int mask = 0;
        for (int i = 0; i < 2; ++i)
            if (get_be32(&bytes[(i + 1) * adapter_.sector + PS_SIGNATURE_OFFSET]) == FAILSAFE_SIGNATURE) mask |= 1 << i;
        return mask;
    }
    void expect_verifies() {
        const RunResult r = burn({"verify"});
        EXPECT_EQ(r.status, 0) << r.out;
    }

    // AMD until create() replaces it.
    Adapter adapter_ = AMD;
};

// Runs the same install and update sequence once per adapter listed in the instantiation below.
class BurnOnEachAdapter : public BurnTest, public ::testing::WithParamInterface<Adapter> {};

// A first install on a blank flash, then updates: the single image alternates
// between the two locations, GUIDs and VSD stay those of the board, and dual
// image mode leaves two images.
TEST_P(BurnOnEachAdapter, InstallThenUpdateSingleThenDual) {
    create(GetParam());
    HcaImageRecipe first = recipe(1);
    // Differs from the VSD the recipe has by default, so the updates below can show that the
    // board's text survives images that carry another one.
    first.vsd = "Board 7";
    // A blank flash has no GUIDs, VSD or PSID to carry over. -guid supplies the first and
    // -use_image_ps keeps the image's own VSD and PSID; -nofs writes the whole buffer at address
    // 0, invariant sector included.
    const RunResult install =
        burn({"-i", save(build_hca_image(first)), "-nofs", "-guid", "0x0002c90000001000", "-use_image_ps", "-y", "burn"});
    ASSERT_EQ(install.status, 0) << install.out;
    EXPECT_TRUE(has(install.out, "Burn process will not be failsafe. No checks are performed.\n")) << install.out;
    // The plain burn copies both pointer sectors of the image as they are, signatures included.
    EXPECT_EQ(signed_sectors(), 3);
    expect_verifies();

    // Expected signed_sectors() after the updates to 1.2, 1.3 and 1.4, indexed by minor - 2. With
    // both images valid the second location is written first, so just the secondary stays signed;
    // the next update goes to the first location, then back again.
    const int alternation[] = {2, 1, 2};
    for (uint16_t minor = 2; minor <= 4; ++minor) {
        // No GUID, VSD or PSID options: prepare_burn() has to take these fields from what the
        // previous round left on the flash.
        const RunResult update = burn({"-i", image_file(minor), "burn"});
        ASSERT_EQ(update.status, 0) << update.out;
        EXPECT_EQ(signed_sectors(), alternation[minor - 2]) << "update to 1." << minor;
        expect_verifies();
        const ImageInfo info = on_flash();
        EXPECT_EQ(info.fw_version[1], minor);
        EXPECT_EQ(info.guids[GUID_NODE], BOARD_GUID);
        EXPECT_EQ(info.guids[GUID_PORT2], BOARD_GUID + 2) << "written even on a one-port adapter";
        EXPECT_EQ(info.guids[GUID_SYS_IMAGE], BOARD_GUID + 3);
        EXPECT_STREQ(info.vsd, "Board 7");
    }

    // The last update left just the secondary signed, so this burn starts from a flash with one
    // bootable image and must end with two.
    const RunResult dual = burn({"-i", image_file(5), "-dual_image", "burn"});
    ASSERT_EQ(dual.status, 0) << dual.out;
    EXPECT_TRUE(has(dual.out, "Reparable Error Detected.\n")) << dual.out;
    EXPECT_EQ(signed_sectors(), 3);
    expect_verifies();
    EXPECT_EQ(on_flash().fw_version[1], 5);
}

// NEW_GEN cannot simply be added here: its spi field is false and its sectors are 0x10000 bytes,
// so it would also be named "Amd", and googletest needs unique names.
INSTANTIATE_TEST_SUITE_P(Adapters, BurnOnEachAdapter, ::testing::Values(AMD, INTEL, SPI),
                         [](const ::testing::TestParamInfo<Adapter>& info) {
                             // Both parallel adapters have the same device id, so the sector size
                             // tells them apart.
                             return std::string(info.param.spi ? "Spi" : info.param.sector == 0x10000 ? "Amd" : "Intel");
                         });

TEST_F(BurnTest, UpdateTranscript) {
    create(AMD);
    load(build_hca_image(recipe(1)));
    // Takes the built program, since the transcript is what a user sees. -silent leaves out the
    // progress percentages, which keeps the text fixed.
    const RunResult r = program({"-d", "hca", "-i", image_file(2), "-silent", "burn"});
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, so an extra line fails too. The GUIDs end in 1, those of the
    // image already on the flash; the new file's own end in 2.
    EXPECT_EQ(r.out,
              "    Current FW version on flash:  1.1.0\n"
              "    New FW version:               1.2.0\n"
              "\n"
              "    Burn image with the following GUIDs:\n"
              "        Node:      0002c90100000001\n"
              "        Port1:     0002c90100000101\n"
              "        Port2:     0002c90100000201\n"
              "        Sys.Image: 0002c90100000301\n"
              "\n"
              "Read and verify Invariant Sector               - OK\n"
              "Read and verify PPS/SPS in flash               - OK\n"
              "Burning second    FW image without signatures  - \b\b\b\bOK  \n"
              "Restoring second    signature                  - OK  \n");
}

// A new image that does not fit beside the current one: the current one is
// copied out of its way first, and stays bootable meanwhile.
TEST_F(BurnTest, CopyFirstWhenTheNewImageDoesNotFitBeside) {
    create(AMD);
    HcaImageRecipe big = recipe(1);
    // 0x6000 words of 4 bytes are 0x18000 bytes, one and a half sectors of 0x10000. The primary
    // image starts at 0x30000, so with this section it runs past 0x48000.
    big.after_info.push_back(hca_section(8, std::vector<uint32_t>(0x6000, 0xFFFFFFFF)));  // 1.5 sectors
    HcaImage old_image = build_hca_image(big);
    // With the secondary unsigned the flash has one bootable image, and the burn must not damage
    // it before a copy is in place.
    old_image.set_word(2 * AMD.sector + PS_SIGNATURE_OFFSET, 0);  // only the primary is signed
    load(old_image);

    const RunResult r = burn({"-i", image_file(2), "-silent", "burn"});
    EXPECT_EQ(r.status, 0) << r.out;
    // Each step is erased from the display by as many backspaces as its finished text has.
    const std::string b13(13, '\b'), b14(14, '\b'), b15(15, '\b');
    // One unbroken string, so it also proves the order: the copy in the secondary location is
    // finished and signed before the first location is overwritten.
    EXPECT_TRUE(has(r.out, "Read and verify PPS/SPS in flash               - OK\n"
                           "Repairing: Copy primary image to secondary     -\b READ PPS " + b14 + " READ FW " + b13 +
                               "\b WRITE FW " + b14 + "\b WRITE SPS " + b15 + "\b SIGNATURE     " + b15 +
                               " OK       \n"
                               "Burning first     FW image without signatures  - \b\b\b\bOK  \n"
                               "Restoring first     signature                  - OK  \n"))
        << r.out;
    // Just the primary stays signed: the copy has served its purpose once the new image has its
    // signature.
    EXPECT_EQ(signed_sectors(), 1);
    expect_verifies();
    // The first location follows the invariant sector and the two pointer sectors: 3 * 0x10000 =
    // 0x30000.
    EXPECT_EQ(on_flash().image_start, 3 * AMD.sector);
}

// Invariant sector in place, both pointer sectors unsigned: harmless to burn,
// but not failsafe, so it asks.
TEST_F(BurnTest, BothPointerSectorsUnsignedAsksFirst) {
    create(SPI);
    const HcaImage image = build_hca_image(recipe(1));
    // Loads just the first 0x10000 bytes, the invariant sector. The pointer sectors stay as
    // create() left them, without signatures.
    load(std::vector<uint8_t>(image.bytes.begin(), image.bytes.begin() + SPI.sector));
    // The flash has no image to read fields from, so GUIDs are given and the image's VSD and PSID
    // are used. Without these options prepare_burn() would refuse before the question under test
    // is reached.
    const std::vector<std::string> args = {"-i", image_file(1), "-guid", "0x0002c90000001000", "-use_image_ps", "burn"};

    const std::vector<uint8_t> before = dump();
    // No -y and no terminal: the question is printed and taken as "no".
    const RunResult declined = burn(args);
    EXPECT_EQ(declined.status, 1);
    EXPECT_TRUE(has(declined.out,
                    "\nBoth images (primary and secondary) are invalid in flash.\n"
                    "The burning can't be failsafe, but it is harmless for host.\n"
                    "\n    Do you want to continue ? (y/n) [n] : "
                    "*** ERROR *** Failsafe burn failed: Not on tty - Can't interact. assuming \"no\" for question "
                    "\"\n    Do you want to continue ? (y/n) [n] : \"\n"))
        << declined.out;
    EXPECT_EQ(dump(), before);

    std::vector<std::string> yes = args;
    // Options go before the command word, so -y is put at the front and "burn" stays last.
    yes.insert(yes.begin(), "-y");
    const RunResult r = burn(yes);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "Burn FW image without signatures - 000%")) << r.out;
    EXPECT_TRUE(has(r.out, "\b\b\b\bOK  \nRestore right signatures         - OK\n")) << r.out;
    // With no valid image to preserve, the burn ends with both images signed.
    EXPECT_EQ(signed_sectors(), 3);
    expect_verifies();
}

TEST_F(BurnTest, PlainBurnsWriteTheWholeImageAtZero) {
    create(AMD);
    load(build_hca_image(recipe(1)));
    // -nofs changes how the image is written, not how it is prepared: GUIDs, VSD and PSID are
    // still patched in from the flash first.
    const RunResult nofs = burn({"-i", image_file(2), "-nofs", "-y", "-silent", "burn"});
    EXPECT_EQ(nofs.status, 0) << nofs.out;
    EXPECT_TRUE(has(nofs.out, "\nBurn process will not be failsafe. No checks are performed.\n"
                              "ALL flash, including Invariant Sector will be overwritten.\n"
                              "If this process fails computer may remain in unoperatable state.\n"
                              "\nAre you sure ? (y/n) [n] : y\n\n"))
        << nofs.out;
    EXPECT_EQ(on_flash().guids[GUID_NODE], 0x0002C90100000001u) << "GUIDs carried over from the flash";
    EXPECT_EQ(signed_sectors(), 3);

    // bb: exactly the file, GUIDs and all, here a short image.
    HcaImageRecipe short_spec = recipe(3);
    // Without the failsafe layout there are no pointer sectors in the file, and the query at the
    // end reports the type as Short.
    short_spec.failsafe = false;
    const HcaImage short_image = build_hca_image(short_spec);
    const std::string path = save(short_image, "short.bin");
    const std::vector<uint8_t> before = dump();
    // bb asks the same question as -nofs, and without -y or a terminal it must leave the flash
    // alone.
    const RunResult no_tty = burn({"-i", path, "bb"});
    EXPECT_EQ(no_tty.status, 1);
    EXPECT_EQ(dump(), before);

    const RunResult bb = burn({"-i", path, "-y", "bb"});
    EXPECT_EQ(bb.status, 0) << bb.out;
    // rfind with position 0 matches at the very start or not at all. The block burn text comes
    // first because run_bb() goes straight to plain_burn(), past the version and GUID lines of
    // prepare_burn().
    EXPECT_EQ(bb.out.rfind("\nBlock burn: The given image will be burnt as is. No fields (such\n"
                           "as GUIDS,VSD) are taken from current image on flash.\n"
                           "Burn process will not be failsafe.",
                           0),
              0u)
        << bb.out;
    const std::vector<uint8_t> after = dump();
    // Compares just the length of the file; the flash behind the short image is not looked at.
    EXPECT_TRUE(std::equal(short_image.bytes.begin(), short_image.bytes.end(), after.begin()));
    const RunResult query = burn({"query"});
    EXPECT_TRUE(has(query.out, "Image type:      Short\n")) << query.out;
}

TEST_F(BurnTest, GuidSources) {
    struct Case {
        std::vector<std::string> args;
        uint64_t node;
        uint64_t sys_image;
    };
    // -guid takes one base and counts up, so a node of 0x2c90000abcd00 gives a system image GUID
    // of 0x2c90000abcd03. -guids takes all four, read as hexadecimal and written in the order
    // given: "10" becomes 0x10 and "1f" the system image's.
    const Case cases[] = {
        {{}, 0x0002C90100000001, 0x0002C90100000301},  // the flash's
        {{"-guid", "0x2c90000abcd00"}, 0x2c90000abcd00, 0x2c90000abcd03},
        {{"-guids", "10", "11", "12", "1f"}, 0x10, 0x1f},
        {{"-bsn", "VT12345-A010107-001-03"}, 0x0002C90111623210, 0x0002C90111623213},
    };
    create(AMD);
    for (const Case& c : cases) {
        // Loaded anew for each case, since the GUIDs written by one case would otherwise be the
        // current ones of the next.
        load(build_hca_image(recipe(1)));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-i", image_file(2), "-silent", "burn"});
        const RunResult r = burn(args);
        EXPECT_EQ(r.status, 0) << r.out;
        const ImageInfo info = on_flash();
        // args[0] labels a failure. It exists even for the case without options, where it is the
        // "-i" added above.
        EXPECT_EQ(info.guids[GUID_NODE], c.node) << args[0];
        EXPECT_EQ(info.guids[GUID_SYS_IMAGE], c.sys_image) << args[0];
    }
}

// GUIDs given on a terminal are shown beside the current ones and confirmed.
TEST_F(BurnTest, GivenGuidsAreConfirmedOnATerminal) {
    create(SPI);
    load(build_hca_image(recipe(1)));
    HcaImageRecipe old_style = recipe(2);
    // Removes the system image GUID, leaving node, port 1 and port 2.
    old_style.guids.pop_back();  // an image with room for three GUIDs
    const std::string path = save(build_hca_image(old_style));
    const std::vector<std::string> args = {"-i", path, "-guid", "0x2c90000abcd00", "-silent", "burn"};

    RunOptions no;
    // Makes burn() run the built program on a terminal. Given GUIDs are confirmed just when
    // standard input is one; elsewhere they are written without this question.
    no.terminal_input = true;
    no.input = "n\n";
    const std::vector<uint8_t> before = dump();
    const RunResult declined = burn(args, no);
    EXPECT_EQ(declined.status, 1);
    EXPECT_EQ(dump(), before);
    // This adapter has one port, so the lists stop at port 1, although the image has room for a
    // port 2 GUID as well.
    EXPECT_TRUE(has(declined.out,
                    "\nFull image:\n\n"
                    "    Old image!!!! Only 3 GUIDs may be set.\n"
                    "    Current GUIDs are:\n"
                    "        Node:      0002c90100000001\n"
                    "        Port1:     0002c90100000101\n"
                    "\n    You are about to burn the image with the following GUIDs:\n"
                    "        Node:      0002c90000abcd00\n"
                    "        Port1:     0002c90000abcd01\n"
                    "\n    Is it OK ? (y/n) [n] : "))
        << declined.out;

    // A copy of the first options, so the terminal stays on and just the answer changes.
    RunOptions yes = no;
    yes.input = "yes\n";
    const RunResult r = burn(args, yes);
    EXPECT_EQ(r.status, 0) << r.out;
    const ImageInfo info = on_flash();
    EXPECT_EQ(info.guid_count, 3);
    // Port 2 gets base + 2 although the question did not list it.
    EXPECT_EQ(info.guids[GUID_PORT2], 0x2c90000abcd02u);
}

TEST_F(BurnTest, VsdAndPsid) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> asked;  // questions' texts, in order
        const char* vsd;
        const char* psid;
    };
    // Two separate questions: one for the PSID in the image file, asked whenever a PSID is given,
    // and one for the PSID on the flash, asked just when the given one differs from it.
    const std::string image_q = "\n    You are about to replace current PSID in the image file - \"VT_0000000001\"";
    const std::string flash_q = "\n    You are about to replace current PSID in flash - \"VT_0000000001\"";
    // In "declined" there is no -y and no terminal, so the first question ends the burn and the
    // second is not reached. "image's" expects the recipe's default VSD, since -use_image_ps skips
    // the patch of both fields.
    const Case cases[] = {
        {"kept", {}, 0, {}, "Board 7", "VT_0000000001"},
        {"replaced", {"-y", "-vsd", "New VSD", "-psid", "VT_0000000002"}, 0, {image_q, flash_q}, "New VSD",
         "VT_0000000002"},
        {"same PSID asks once", {"-y", "-psid", "VT_0000000001"}, 0, {image_q}, "Board 7", "VT_0000000001"},
        {"declined", {"-psid", "VT_0000000002"}, 1, {image_q}, "Board 7", "VT_0000000001"},
        {"image's", {"-use_image_ps"}, 0, {}, "Example board VSD", "VT_0000000001"},
    };
    create(AMD);
    HcaImageRecipe board = recipe(1);
    board.vsd = "Board 7";
    for (const Case& c : cases) {
        load(build_hca_image(board));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-i", image_file(2), "-silent", "burn"});
        const RunResult r = burn(args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
        // Each search starts where the last question was found, which checks the order. If one is
        // missing the position becomes npos, and the searches after it fail as well instead of
        // starting over.
        size_t at = 0;
        for (const std::string& q : c.asked) {
            at = r.out.find(q, at);
            EXPECT_NE(at, std::string::npos) << c.what << "\n" << r.out;
        }
        // The flash question must appear exactly in the cases that list two questions. This
        // catches one that is asked but not expected, which the loop above would miss.
        EXPECT_EQ(c.asked.size() < 2, !has(r.out, flash_q)) << c.what;
        const ImageInfo info = on_flash();
        EXPECT_STREQ(info.vsd, c.vsd) << c.what;
        EXPECT_STREQ(info.psid, c.psid) << c.what;
    }
}

TEST_F(BurnTest, InvariantSectorMismatch) {
    create(AMD);
    load(build_hca_image(recipe(1)));
    HcaImageRecipe next = recipe(2);
    // The loaded image has invariant sector version 1. This one difference shows up in the message
    // as 0x000002a0 in the image against 0x000001a0 on the flash.
    next.is_version = 2;
    const std::string path = save(build_hca_image(next));
    const std::vector<uint8_t> before = dump();

    const RunResult refused = burn({"-i", path, "-silent", "burn"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(has(refused.out,
                    "\nRead and verify Invariant Sector               - DIFF DETECTED\n\n"
                    " Invariant sector mismatch. Address 0x10  in image: 0x000002a0, while in flash: 0x000001a0\n\n"
                    " The invariant sector can not be burnt in a failsafe manner.\n"
                    " To force burn of the invariant sector, rerun with -nofs flag.\n"
                    " You can also update the FW without updating the invariant sector by\n"
                    " specifying the -skip_is flag.\n"
                    " See the firmware release notes for more details.\n\n"
                    "*** ERROR *** Failsafe burn failed: Invariant sector mismatch\n"
                    "If you want to burn in non failsafe mode, use the \"-nofs\" switch.\n"))
        << refused.out;
    EXPECT_EQ(dump(), before);

    // -skip_is turns the refusal into a question, which -y answers.
    const RunResult skipped = burn({"-i", path, "-skip_is", "-y", "-silent", "burn"});
    EXPECT_EQ(skipped.status, 0) << skipped.out;
    EXPECT_TRUE(has(skipped.out, " You can also continue to update the FW without updating the invariant sector.\n"
                                 " See the firmware release notes for more details.\n\n"
                                 " Do you want to continue  ? y\n"))
        << skipped.out;
    const ImageInfo info = on_flash();
    EXPECT_EQ(info.is_version, 1) << "the invariant sector is never rewritten";
    EXPECT_EQ(info.fw_version[1], 2);
}

// Every refusal comes before the flash is touched.
TEST_F(BurnTest, RefusalsLeaveTheFlashUntouched) {
    struct Case {
        const char* what;
        // True: the flash is filled with 0xFF and has no image to read. False: it holds version
        // 1.1.0 with valid GUIDs, VSD and PSID.
        bool blank_flash;
        std::vector<std::string> args;  // the image file comes last
        std::string out;
        HcaImageRecipe image;
    };
    create(AMD);
    const HcaImageRecipe good = recipe(2);
    HcaImageRecipe other_sectors = good;
    // Twice the sector size of the AMD flash.
    other_sectors.sector_size = 0x20000;
    HcaImageRecipe short_image = good;
    short_image.failsafe = false;
    HcaImageRecipe other_device = good;
    // Entry 2 of the recipe's info list is the device id.
    other_device.info[2] = info_device_id(25204);
    // Built with file("fw.bin") because save() stores the case's image under that default name.
    const std::string for_other_device = "*** ERROR *** The image " + file("fw.bin") +
                                         " is for device 25204, but the board's device id is 23108.\n"
                                         "              An image built for another device does not boot on this "
                                         "board.\n";
    // Kept apart from the failsafe hint below: a failsafe burn prints both, while with -nofs the
    // advice to use -nofs would make no sense and is left out.
    const std::string no_guids =
        "\n*** ERROR *** Can't extract GUIDS info from flash. Please specify GUIDs (using command line flags "
        "-guid(s) ). \n";
    const std::string not_failsafe =
        "              Can't burn in a failsafe mode. Please use \"-nofs\" flag to burn in a none failsafe mode.\n";
    // The VSD case gives a GUID to get past the GUID check, which comes first. The two length
    // cases are one character over the limit: 209 against 208 and 17 against 16.
    const Case cases[] = {
        {"no GUIDs, blank flash", true, {}, no_guids + not_failsafe, good},
        {"no GUIDs, blank flash, -nofs", true, {"-nofs"}, no_guids, good},
        {"no VSD on the flash", true, {"-guid", "1"},
         "\n*** ERROR *** Can't extract VSD/PSID info from flash.\n" + not_failsafe, good},
        {"sector size", false, {},
         "*** ERROR *** Flash sector size(0x10000) differs from sector size defined in the image (0x20000).\n"
         "              This means that the given FW file is not configured to work with the burnt HCA board "
         "type.\n",
         other_sectors},
        {"short image", false, {},
         "*** ERROR *** Failsafe burn failed: FW Image on flash is short.\n"
         "It is impossible to burn a short image in a failsafe mode.\n"
         "If you want to burn in non failsafe mode, use the \"-nofs\" switch.\n",
         short_image},
        {"image for another device", false, {}, for_other_device, other_device},
        {"image for another device, -nofs -skip_is", false, {"-nofs", "-skip_is"}, for_other_device, other_device},
        {"VSD too long", false, {"-vsd", std::string(209, 'v')},
         "*** ERROR *** The VSD given is 209 characters long; at most 208 characters fit.\n", good},
        {"PSID too long", false, {"-psid", "VT_00000000000017"},
         "*** ERROR *** The PSID given is 17 characters long; at most 16 characters fit.\n", good},
    };
    for (const Case& c : cases) {
        if (c.blank_flash) load(std::vector<uint8_t>(0x400000, 0xFF));
        else load(build_hca_image(recipe(1)));
        const std::vector<uint8_t> before = dump();
        std::vector<std::string> args = c.args;
        // -y is given in every case, so a refusal here comes from a check and not from a question
        // left unanswered.
        args.insert(args.end(), {"-y", "-i", save(build_hca_image(c.image)), "burn"});
        const RunResult r = burn(args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(has(r.out, c.out)) << c.what << "\n" << r.out;
        EXPECT_EQ(dump(), before) << c.what;
    }
    HcaImage bad = build_hca_image(good);
    // Overwrites the stored CRC of one section of the primary image with 0, so the message gives
    // act:0x0 beside the value computed from the data.
    bad.set_word(bad.images[0].find(1).crc_at(), 0);
    const RunResult invalid = burn({"-i", save(bad, "bad.bin"), "burn"});
    EXPECT_EQ(invalid.status, 1);
    // The complete output: the check runs silently, and its line end is cut off so that the
    // closing parenthesis stays on the same line.
    EXPECT_EQ(invalid.out, "*** ERROR *** " + file("bad.bin") +
                               ": Not a valid image file (                /0x000300f4-0x00030117 (0x000024)/ (DDR) "
                               "/0x000300f4/ - wrong CRC (exp:0xc639, act:0x0))\n");
}

// A new-generation image has no failsafe area: it burns only with -nofs, takes
// the board's GUIDs into the first four entries of its GUID section and keeps
// its MAC addresses after them.
TEST_F(BurnTest, NewGenerationImageBurnsWithoutFailsafe) {
    create(NEW_GEN);
    // The flash starts with an image of the older form, so the first round below has to read its
    // GUIDs in one form and write them in the other.
    load(build_hca_image(recipe(1)));
    HcaImageRecipe new_gen = recipe(2);
    new_gen.failsafe = false;
    new_gen.new_generation = true;
    new_gen.macs = {0x00000002C9000100, 0x00000002C9000101};
    const HcaImage image = build_hca_image(new_gen);
    const std::string path = save(image, "newgen.bin");
    const std::vector<uint8_t> before = dump();

    // Refused by run_burn() after the image has been checked and patched in memory, so the flash
    // must still be as it was.
    const RunResult failsafe = burn({"-y", "-i", path, "burn"});
    EXPECT_EQ(failsafe.status, 1);
    EXPECT_TRUE(has(failsafe.out, "*** ERROR *** Failsafe burn failed: FW Image on flash is short.\n"
                                  "It is impossible to burn a short image in a failsafe mode.\n"
                                  "If you want to burn in non failsafe mode, use the \"-nofs\" switch.\n"))
        << failsafe.out;
    EXPECT_EQ(dump(), before);

    // Once over the older image, then over itself: the GUIDs come from the
    // flash in either form.
    for (int round = 0; round < 2; ++round) {
        // The file is read again in each round and its own GUIDs end in 2. Finding ...0001 and
        // ...0301 afterwards shows that they came from the flash both times.
        const RunResult r = burn({"-nofs", "-y", "-silent", "-i", path, "burn"});
        ASSERT_EQ(r.status, 0) << r.out;
        expect_verifies();
        const ImageInfo info = on_flash();
        EXPECT_TRUE(info.new_generation);
        EXPECT_EQ(info.fw_version[1], 2);
        EXPECT_EQ(info.guids[GUID_NODE], 0x0002C90100000001u) << round;
        EXPECT_EQ(info.guids[GUID_SYS_IMAGE], 0x0002C90100000301u) << round;
        // The MAC addresses follow four GUIDs of 8 bytes, so they start 32 bytes into the
        // section's data. Two of them take 16 bytes, compared at the same address in file and
        // flash because a plain burn starts at 0.
        const uint32_t macs = image.images[0].find(SECT_GUID).data_at() + 32;
        const std::vector<uint8_t> flash = dump();
        EXPECT_TRUE(std::equal(image.bytes.begin() + macs, image.bytes.begin() + macs + 16, flash.begin() + macs));
    }

    new_gen.macs.pop_back();  // 10 words: no GUID section the image creator writes
    const RunResult odd = burn({"-nofs", "-y", "-i", save(build_hca_image(new_gen), "odd.bin"), "burn"});
    EXPECT_EQ(odd.status, 1);
    EXPECT_TRUE(has(odd.out, "Primary image - GUID section of 10 words; it must hold 4 GUIDs, with or without 2 MAC "
                             "addresses (8 or 12 words)\n"))
        << odd.out;
}

// Images that verify as files, or nearly, but would leave a board that does
// not boot or has lost its GUIDs: the burn refuses each before writing.
TEST_F(BurnTest, HostileImagesAreRefusedBeforeAnyWrite) {
    create(AMD);
    load(build_hca_image(recipe(1)));
    // Taken once for the whole test: no case may change the flash, so it stays the reference
    // throughout.
    const std::vector<uint8_t> before = dump();
    // The undamaged image from the same recipe. Its addresses and sizes supply the numbers
    // expected in the messages below.
    const HcaImage good = build_hca_image(recipe(2));
    const HcaPlacedImage& primary = good.images[0];
    const uint32_t config_data = primary.find(2).data_at();
    const uint32_t secondary_config = good.images[1].find(2).data_at();
    // The first three are stopped by the image check and reported as not a valid image file; the
    // others get past it and are refused by the GUID patch. For the image past the file, the
    // pointer sector gives the whole file's length, which from a start of 0x30000 ends 0x30000
    // bytes beyond the file.
    const struct {
        Hostile kind;
        std::string out;
    } cases[] = {
        {Hostile::PRIMARY_PS_BAD_CRC, ": Not a valid image file (Primary   Pointer Sector /0x00010000/ - wrong CRC"},
        {Hostile::PRIMARY_PS_SHORT, format_text(": Not a valid image file (Primary pointer sector gives an image of "
                                                "0x%x bytes at 0x30000, but its sections end at 0x%x)\n",
                                                primary.size - 0x100, primary.end())},
        {Hostile::PRIMARY_PS_PAST_FILE,
         format_text(": Not a valid image file (Primary pointer sector gives an image of 0x%x bytes at 0x30000, past "
                     "the end of the file (0x%x bytes))\n",
                     unsigned(good.bytes.size()), unsigned(good.bytes.size()))},
        {Hostile::GUID_PTR_OTHER_SECTION,
         format_text("Primary image - GUID pointer (%08x) does not point to a GUID section of the image\n", config_data)},
        {Hostile::GUID_PTR_AT_ITSELF,
         format_text("Primary image - GUID pointer (%08x) does not point to a GUID section of the image\n",
                     primary.start + 0x24)},
        {Hostile::GUID_SECTION_ODD,
         "Primary image - GUID section of 7 words; it must hold 3 or 4 GUIDs (6 or 8 words)\n"},
        {Hostile::GUID_SECTION_EMPTY,
         "Primary image - GUID section of 0 words; it must hold 3 or 4 GUIDs (6 or 8 words)\n"},
        {Hostile::SECONDARY_GUID_PTR_OTHER,
         format_text("Secondary image - GUID pointer (%08x) does not point to a GUID section of the image\n",
                     secondary_config)},
    };
    for (const auto& c : cases) {
        // The checks come before the choice of burn method, so a failsafe burn and a plain one
        // must refuse with the same message.
        for (const char* mode : {"-s", "-dual_image", "-nofs"}) {
            SCOPED_TRACE(std::to_string(int(c.kind)) + " " + mode);
            const RunResult r = burn({mode, "-y", "-i", save(hostile_hca_image(c.kind, recipe(2))), "burn"});
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(has(r.out, c.out)) << r.out;
            // Checked after each run, so a write is reported under the case and mode that caused
            // it.
            EXPECT_TRUE(dump() == before) << "the flash was written";
        }
    }
}

}  // namespace
