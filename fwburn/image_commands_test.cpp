// verify, query, ri, dc and rb through the built fwburn, on image files and on
// simulated flashes.
#include <gtest/gtest.h>

#include "tests/support/hca_image.h"
#include "tests/support/sim_dir.h"

namespace {

// The closing texts are spelled out here, so a changed wording in the tool makes these tests fail.
const char* const VERIFY_OK = "\nFW Image verification succeeded. Image is OK.\n\n";
const char* const VERIFY_FAILED =
    "\n*** ERROR *** FW Image verification failed. AN HCA DEVICE CAN NOT BOOT FROM THIS IMAGE.\n";

// Every command runs as a separate process, so the tests see just its exit status, its output and
// the files it leaves. The simulated adapter is named "hca" throughout, which is what the tests
// pass to -d.
class ImageCommands : public SimDirTest {
protected:
    // The default name is the same for each call, so a test that needs several images side by side
    // has to pass names of its own.
    std::string save(const HcaImage& image, const std::string& name = "fw.bin") {
        const std::string path = file(name);
        write_file(path, image.bytes);
        return path;
    }
    // A simulated adapter whose flash holds the image.
    void flash_with(const std::string& image_path, const std::vector<std::string>& adapter = {"--dev-id", "23108",
                                                                                                "--flash", "amd-4m"}) {
        // The device has to be created before an image can be loaded into it. The adapter options
        // decide the flash kind and, through the device id, the number of ports that query shows.
        std::vector<std::string> create = {"create", "hca"};
        create.insert(create.end(), adapter.begin(), adapter.end());
        vtsim(create);
        vtsim({"load", "hca", image_path});
    }
};

// One signed copy is enough for status 0: the primary's invalid signature is reported in the
// output, and the verdict stays OK.
TEST_F(ImageCommands, FileAndFlashGiveTheSameVerifyAndQuery) {
    HcaImage img = build_hca_image();
    img.set_word(0x10008, 0);  // only the secondary is signed, as after an alternating burn
    const std::string path = save(img);
    flash_with(path);
    // The outputs are compared whole, so the text form of either command must not mention where
    // the image was read from.
    for (const char* command : {"verify", "query"}) {
        const RunResult from_file = run("fwburn", {"-i", path, command});
        const RunResult from_flash = run("fwburn", {"-d", "hca", command});
        EXPECT_EQ(from_file.status, 0) << from_file.out;
        EXPECT_EQ(from_flash.status, 0) << from_flash.out;
        EXPECT_EQ(from_file.out, from_flash.out);
    }
    const RunResult verify = run("fwburn", {"-d", "hca", "verify"});
    EXPECT_NE(verify.out.find("Primary   Pointer Sector /0x00010000/ - invalid signature (00000000)\n"),
              std::string::npos);
    EXPECT_NE(verify.out.find(VERIFY_OK), std::string::npos);
}

// An image file gets the Port2 column, and the board ID line joins the VSD with the PSID in
// parentheses. The comparison is exact, including the blank that ends the GUIDs line.
TEST_F(ImageCommands, QueryOfAFile) {
    const RunResult r = run("fwburn", {"-i", save(build_hca_image()), "query"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Image type:      Failsafe\n"
              "FW Version:      1.2.3\n"
              "I.S. Version:    1\n"
              "Device ID:       23108\n"
              "Chip Revision:   A0\n"
              "GUID Des:        Node             Port1            Port2            Sys image\n"
              "GUIDs:           0002c90100000100 0002c90100000101 0002c90100000102 0002c90100000103 \n"
              "Board ID:        Example board VSD (VT_0000000001)\n"
              "VSD:             Example board VSD\n"
              "PSID:            VT_0000000001\n");
}

// The image still holds four GUIDs; the port count of the adapter decides what is shown. The third
// is skipped and not replaced, so the system image GUID stays ...0103 instead of moving up to
// ...0102.
TEST_F(ImageCommands, QueryOfAOnePortAdapterLeavesPort2Out) {
    flash_with(save(build_hca_image()), {"--dev-id", "25204", "--flash", "spi-4m", "--flash-type", "spi"});
    const RunResult r = run("fwburn", {"-d", "hca", "query"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("GUID Des:        Node             Port1            Sys image\n"
                         "GUIDs:           0002c90100000100 0002c90100000101 0002c90100000103 \n"),
              std::string::npos)
        << r.out;
}

// The text form rebuilt from query's JSON by a real parser: equal to query's
// own text exactly when every value came through alike.
const char* const TEXT_FROM_JSON = R"py(import json, sys
d = json.load(sys.stdin)
g = d["guids"]
print("Image type:      " + d["image_type"])
if d["fw_version"] is not None: print("FW Version:      " + d["fw_version"])
if d["is_version"] is not None: print("I.S. Version:    %d" % d["is_version"])
if d["device_id"] is not None: print("Device ID:       %d" % d["device_id"])
print("Chip Revision:   %X" % d["chip_revision"])
print("GUID Des:        Node             Port1            " + ("Port2            " if "port2" in g else "") + "Sys image")
print("GUIDs:           " + "".join(g[n] + " " for n in ("node", "port1", "port2", "sys_image") if n in g))
print("Board ID:        " + d["vsd"] + (" (" + d["psid"] + ")" if d["psid"] else ""))
print("VSD:             " + d["vsd"])
print("PSID:            " + d["psid"])
for key in ("guids", "image_type", "fw_version", "is_version", "device_id", "chip_revision", "vsd", "psid"):
    del d[key]
print(json.dumps(d, sort_keys=True), end="")
)py";

// The script prints the rebuilt text and then the members it has not used, so a member added to
// the JSON shows up as a difference in the rest.
TEST_F(ImageCommands, QueryInJsonCarriesTheValuesOfTheTextForm) {
    HcaImage img = build_hca_image();
    img.set_word(0x10008, 0);  // only the secondary is signed
    const std::string path = save(img);
    flash_with(path, {"--dev-id", "25204", "--flash", "spi-4m", "--flash-type", "spi"});
    // image_start 262144 is 0x40000, the secondary image. The file case has no device and no
    // flash, hence the two nulls. The flash case is a one-port adapter, so its guids lack port2
    // and the script leaves that column out, while the file case keeps it.
    const struct {
        std::vector<std::string> source;
        const char* rest;  // the members beyond the text form's
    } cases[] = {
        {{"-i", path},
         R"({"active_copy": "secondary", "device": null, "flash": null, "image_start": 262144, )"
         R"("name": "PATH", "source": "image file"})"},
        {{"-d", "hca"},
         R"({"active_copy": "secondary", "device": "hca", "flash": {"kind": "spi", "sector_size": 65536, )"
         R"("size": 4194304}, "image_start": 262144, "name": "hca", "source": "flash"})"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.source;
        args.push_back("query");
        std::string rest = c.rest;
        // The name member is the path given on the command line, which is known only at run time,
        // so the expected text carries a placeholder.
        if (const size_t at = rest.find("PATH"); at != std::string::npos) rest.replace(at, 4, path);
        expect_json_rebuilds_text("fwburn", args, 0, TEXT_FROM_JSON, rest);
    }
}

// verify's text form (with -crc) rebuilt from its JSON by a real parser: every
// range, result and CRC has to come through for the two to be equal.
const char* const VERIFY_TEXT_FROM_JSON = R"py(import json, sys
d = json.load(sys.stdin)
out = {"Failsafe": "\nFailsafe image:\n\n", "Short": "\nShort image:\n"}[d["image_type"]]
prefixes = {"invariant": "Invariant      ", "image": "    "}
ps_prefixes = {"primary": "Primary  ", "secondary": "Secondary"}
prev = None
for s in d["sections"]:
    if prev is not None and s["copy"] != prev: out += "\n"
    prev = s["copy"]
    if s["result"] != "ok":
        assert s["error"] is not None
        out += s["error"] + "\n"
    elif s["section"] == "Pointer Sector":
        out += "%s Image /0x%08x-0x%08x (0x%06x)/ (Pointer Sector)- OK (CRC:0x%04x)\n" % (
            ps_prefixes[s["copy"]], s["start"], s["end"], s["size"], s["crc"])
    else:
        out += "%s /0x%08x-0x%08x (0x%06x)/ (%s) - OK (CRC:0x%04x)\n" % (
            prefixes.get(s["copy"], " " * 15), s["start"], s["end"], s["size"], s["section"], s["crc"])
if d["result"] == "ok":
    assert d["error"] is None
    out += "\nFW Image verification succeeded. Image is OK.\n\n"
else:
    out += "\n*** ERROR *** FW Image verification failed. AN HCA DEVICE CAN NOT BOOT FROM THIS IMAGE.\n"
print(out, end="")
print(json.dumps({k: d[k] for k in ("source", "name", "device", "error")}, sort_keys=True), end="")
)py";

// The three cases cover an unsigned copy in a passing walk, a failing section and the short form.
// In the first, the error belongs to the primary's range alone; the object's own error member
// stays null because the walk succeeds.
TEST_F(ImageCommands, VerifyInJsonCarriesEveryRangeOfTheTextForm) {
    HcaImage unsigned_primary = build_hca_image();
    unsigned_primary.set_word(0x10008, 0);
    HcaImage bad_crc = build_hca_image();
    // Type 1 is the DDR section, at 0x300f4 in the primary. Its CRC computes to 0xc639, so a
    // stored 0 is sure to mismatch.
    bad_crc.set_word(bad_crc.images[0].find(1).crc_at(), 0);
    HcaImageRecipe short_recipe;
    short_recipe.failsafe = false;
    flash_with(save(unsigned_primary, "unsigned.bin"));
    // The failing case uses raw strings with a js delimiter because its text contains a closing
    // parenthesis directly followed by a quote, which would end a plain raw string early.
    const struct {
        std::vector<std::string> source;
        int status;
        const char* rest;  // the members beyond the text form's
    } cases[] = {
        {{"-d", "hca"}, 0, R"({"device": "hca", "error": null, "name": "hca", "source": "flash"})"},
        {{"-i", save(bad_crc, "bad.bin")},
         1,
         R"js({"device": null, "error": "                /0x000300f4-0x00030117 (0x000024)/ (DDR) /0x000300f4/ - )js"
         R"js(wrong CRC (exp:0xc639, act:0x0)", "name": "PATH", "source": "image file"})js"},
        {{"-i", save(build_hca_image(short_recipe), "short.bin")},
         0,
         R"({"device": null, "error": null, "name": "PATH", "source": "image file"})"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.source;
        // The script writes a CRC on each OK line, so the text form needs -crc to match. The
        // switch goes in front because options come before the command.
        args.insert(args.begin(), "-crc");
        args.push_back("verify");
        std::string rest = c.rest;
        // For the file cases source[1] is the saved path. The flash case has no placeholder and
        // never gets here.
        if (const size_t at = rest.find("PATH"); at != std::string::npos) rest.replace(at, 4, c.source[1]);
        expect_json_rebuilds_text("fwburn", args, c.status, VERIFY_TEXT_FROM_JSON, rest);
    }
}

// Reading 4 bytes at 0 is a valid request for rb, so the refusal can come only from --json.
TEST_F(ImageCommands, JsonIsOnlyForQueryAndVerify) {
    const RunResult r = run("fwburn", {"--json", "-i", save(build_hca_image()), "rb", "0", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "*** ERROR *** Command \"rb\" has no JSON form (--json is for query and verify).\n");
}

// The listing's text form rebuilt from its JSON by a real parser, then the
// parts it lists: the catalogue's adapters whose flash fwburn drives.
const char* const SUPPORTED_TEXT_FROM_JSON = R"py(import json, sys
d = json.load(sys.stdin)
print("Adapters:")
print("  %-9s %-10s %-9s %-15s %s" % ("PART", "DEVICE ID", "FLASH", "IMAGE", "PORTS"))
for a in d["adapters"]:
    print("  %-9s %-10u %-9s %-15s %d" % (a["part"], a["device_id"], a["flash"], a["image"], a["ports"]))
print("\nFlash parts:")
for p in d["flash_parts"]:
    if p["kind"] == "parallel":
        print("  parallel  CFI command set 0x%04x (%s), write buffer up to %u bytes" % (
            p["cfi_command_set"], p["style"], p["max_write_buffer"]))
    else:
        print("  spi       electronic signature 0x%02x: %u KiB a device, up to %u devices, %u KiB sectors" % (
            p["signature"], p["device_size"] // 1024, p["max_devices"], p["sector_size"] // 1024))
print(json.dumps(sorted(a["part"] for a in d["adapters"])), end="")
)py";

// The part names are sorted before the comparison, so the expected list does not depend on the
// catalogue's order. The rebuilt text does: both forms have to list the adapters in the same
// order.
TEST_F(ImageCommands, TheSupportedListComesInTextAndJson) {
    expect_json_rebuilds_text("fwburn", {"--list-supported"}, 0, SUPPORTED_TEXT_FROM_JSON,
                              R"(["VT23108", "VT24204", "VT25204", "VT25208", "VT25408", "VT25418", "VT25428", )"
                              R"("VT25448", "VT25468", "VT25488", "VT26428", "VT26448", "VT26478"])");
    // The rebuild shows only that the two forms agree with each other; these lines pin actual
    // values for one adapter and one flash part.
    const RunResult text = run("fwburn", {"--list-supported"});
    EXPECT_NE(text.out.find("  VT23108   23108      parallel  failsafe        2\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  spi       electronic signature 0x15: 4096 KiB a device, up to 4 devices, 64 KiB "
                            "sectors\n"),
              std::string::npos)
        << text.out;
    const RunResult with_command = run("fwburn", {"--list-supported", "q"});
    EXPECT_EQ(with_command.status, 1);
    EXPECT_EQ(with_command.out, "*** ERROR *** No command is allowed with --list-supported.\n");
    // A shortened switch must be refused, not completed to --list-supported as getopt_long would
    // do with an unambiguous prefix.
    EXPECT_EQ(run("fwburn", {"--list", "q"}).out, "*** ERROR *** Invalid switch \"--list\" is specified.\n");
}

// Also runs the short command names v and q.
TEST_F(ImageCommands, FailuresEndWithStatus1) {
    HcaImage bad_crc = build_hca_image();
    bad_crc.set_word(bad_crc.images[0].find(1).crc_at(), 0);
    const RunResult verify = run("fwburn", {"-i", save(bad_crc), "v"});
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.out.find("(DDR) /0x000300f4/ - wrong CRC (exp:0xc639, act:0x0)\n"), std::string::npos)
        << verify.out;
    // The walk goes on after the bad section: the output still ends with the last section of the
    // secondary, and the failure text comes after it.
    EXPECT_TRUE(verify.out.ends_with(std::string("Jump addresses) - OK\n") + VERIFY_FAILED)) << verify.out;

    HcaImage insane = build_hca_image();
    // This word holds the GUID pointer relative to the image start. The message shows it as an
    // address: 0x30000 + 0xFFFFF0 = 0x102FFF0.
    insane.set_word(0x30024, 0xFFFFF0);
    const std::string path = save(insane);
    const RunResult query = run("fwburn", {"-i", path, "q"});
    EXPECT_EQ(query.status, 1);
    EXPECT_EQ(query.out, "*** ERROR *** Image file query (" + path +
                             ") failed: Failed to read GUIDs - Insane GUID pointer (0102fff0). Probably image is "
                             "corrupted\n");
}

// A successful ri prints nothing. The saved range starts at address 0, so it includes the
// invariant code, both pointer sectors and the unsigned primary as well.
TEST_F(ImageCommands, RiSavesUpToTheEndOfTheSecondaryImage) {
    HcaImage img = build_hca_image();
    img.set_word(0x10008, 0);
    flash_with(save(img));
    const std::string saved = file("saved.bin");
    const RunResult ri = run("fwburn", {"-d", "hca", "ri", saved});
    EXPECT_EQ(ri.status, 0) << ri.out << ri.err;
    EXPECT_EQ(ri.out, "");
    // The end of the secondary image, 0x40154, is where the walk's image_end must lie. The rest of
    // the 4 MB flash is not saved.
    const std::vector<uint8_t> expected(img.bytes.begin(), img.bytes.begin() + img.images[1].end());
    EXPECT_EQ(read_file(saved), expected);
    // The saved file has to stand on its own as an image, so it goes through verify once more.
    const RunResult verify = run("fwburn", {"-i", saved, "verify"});
    EXPECT_EQ(verify.status, 0) << verify.out;
}

// The device is created without loading an image. The walk runs before anything is saved, so its
// failure leaves no contents under the output name.
TEST_F(ImageCommands, RiOfAFlashWithoutAnImageFailsAndSavesNothing) {
    vtsim({"create", "hca", "--dev-id", "23108", "--flash", "amd-4m"});
    const std::string saved = file("saved.bin");
    const RunResult ri = run("fwburn", {"-d", "hca", "ri", saved});
    EXPECT_EQ(ri.status, 1);
    EXPECT_EQ(ri.out, VERIFY_FAILED);
    EXPECT_TRUE(read_file(saved).empty());
    // The missing name is noticed before the flash is walked, so this message appears alone even
    // though the flash holds no image.
    const RunResult missing = run("fwburn", {"-d", "hca", "ri"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Missed <OUT_FILENAME> parameter after \"ri\" command\n");
}

// The image carries a FW Configuration section, so the refusal cannot be put down to missing data.
// It is the same with and without an output file.
TEST_F(ImageCommands, DcIsSwitchedOff) {
    HcaImageRecipe recipe;
    recipe.after_info.push_back(hca_section(9, {0x78DA0000}));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"dc"}, {"dc", file("conf.ini")}}) {
        std::vector<std::string> full = {"-i", save(build_hca_image(recipe))};
        full.insert(full.end(), args.begin(), args.end());
        const RunResult r = run("fwburn", full);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out,
                  "*** ERROR *** Failed dumping FW configuration: Executable was compiled with \"dump "
                  "configuration\" option disabled.\n");
    }
}

// Without a file name rb prints words; with one it writes the raw bytes and the tests compare them
// with the image.
TEST_F(ImageCommands, RbReadsTheImageFile) {
    const HcaImage img = build_hca_image();
    const std::string path = save(img);
    const RunResult words = run("fwburn", {"-i", path, "rb", "0x20", "8"});
    EXPECT_EQ(words.status, 0);
    // The second word, at 0x24, is the failsafe signature.
    EXPECT_EQ(words.out, "0x00000000 0x5a445a44 \n");

    const std::string out = file("part.bin");
    // 0x108 bytes from 0x10000 are exactly the primary pointer sector, 0x10000 to 0x10107.
    const RunResult saved = run("fwburn", {"-i", path, "rb", "0x10000", "0x108", out});
    EXPECT_EQ(saved.status, 0) << saved.out;
    EXPECT_EQ(read_file(out), std::vector<uint8_t>(img.bytes.begin() + 0x10000, img.bytes.begin() + 0x10108));

    // The length has to be a multiple of 4; 6 is refused although those bytes exist in the file.
    const RunResult unaligned = run("fwburn", {"-i", path, "rb", "0x10000", "6"});
    EXPECT_EQ(unaligned.status, 1);
    EXPECT_EQ(unaligned.out, "*** ERROR *** Flash read failed: Length should be 4-bytes aligned.\n");
    // The read would end at 0x40158, 4 bytes past the end of the file at 0x40154. It is refused as
    // a whole, and the 4 bytes that do exist are not printed.
    const RunResult beyond = run("fwburn", {"-i", path, "rb", "0x40150", "8"});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.out,
              "*** ERROR *** Flash read failed: Reading 0x8 bytes from address 0x40150 is out of image limits "
              "(0x40154 bytes)\n");
}

}  // namespace
