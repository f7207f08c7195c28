// verify, query, ri, dc and rb through the built fwburn, on image files and on
// simulated flashes.
#include <gtest/gtest.h>

#include "tests/support/hca_image.h"
#include "tests/support/sim_dir.h"

namespace {

const char* const VERIFY_OK = "\nFW Image verification succeeded. Image is OK.\n\n";
const char* const VERIFY_FAILED =
    "\n*** ERROR *** FW Image verification failed. AN HCA DEVICE CAN NOT BOOT FROM THIS IMAGE.\n";

class ImageCommands : public SimDirTest {
protected:
    std::string save(const HcaImage& image, const std::string& name = "fw.bin") {
        const std::string path = file(name);
        write_file(path, image.bytes);
        return path;
    }
    // A simulated adapter whose flash holds the image.
    void flash_with(const std::string& image_path, const std::vector<std::string>& adapter = {"--dev-id", "23108",
                                                                                                "--flash", "amd-4m"}) {
        std::vector<std::string> create = {"create", "hca"};
        create.insert(create.end(), adapter.begin(), adapter.end());
        vtsim(create);
        vtsim({"load", "hca", image_path});
    }
};

TEST_F(ImageCommands, FileAndFlashGiveTheSameVerifyAndQuery) {
    HcaImage img = build_hca_image();
    img.set_word(0x10008, 0);  // only the secondary is signed, as after an alternating burn
    const std::string path = save(img);
    flash_with(path);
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

TEST_F(ImageCommands, QueryInJsonCarriesTheValuesOfTheTextForm) {
    HcaImage img = build_hca_image();
    img.set_word(0x10008, 0);  // only the secondary is signed
    const std::string path = save(img);
    flash_with(path, {"--dev-id", "25204", "--flash", "spi-4m", "--flash-type", "spi"});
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
        const RunResult text = run("fwburn", args);
        ASSERT_EQ(text.status, 0) << text.out;
        args.insert(args.begin(), "--json");
        const RunResult json = run("fwburn", args);
        ASSERT_EQ(json.status, 0) << json.out;
        EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << "one line: " << json.out;
        RunOptions parse;
        parse.input = json.out;
        const RunResult rebuilt = run_program("/usr/bin/python3", {"-c", TEXT_FROM_JSON}, parse);
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.err << json.out;
        std::string rest = c.rest;
        if (const size_t at = rest.find("PATH"); at != std::string::npos) rest.replace(at, 4, path);
        EXPECT_EQ(rebuilt.out, text.out + rest);
    }
}

TEST_F(ImageCommands, JsonIsOnlyForQuery) {
    const RunResult r = run("fwburn", {"--json", "-i", save(build_hca_image()), "verify"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "*** ERROR *** Command \"verify\" has no JSON form (--json is for query).\n");
}

TEST_F(ImageCommands, FailuresEndWithStatus1) {
    HcaImage bad_crc = build_hca_image();
    bad_crc.set_word(bad_crc.images[0].find(1).crc_at(), 0);
    const RunResult verify = run("fwburn", {"-i", save(bad_crc), "v"});
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.out.find("(DDR) /0x000300f4/ - wrong CRC (exp:0xc639, act:0x0)\n"), std::string::npos)
        << verify.out;
    EXPECT_TRUE(verify.out.ends_with(std::string("Jump addresses) - OK\n") + VERIFY_FAILED)) << verify.out;

    HcaImage insane = build_hca_image();
    insane.set_word(0x30024, 0xFFFFF0);
    const std::string path = save(insane);
    const RunResult query = run("fwburn", {"-i", path, "q"});
    EXPECT_EQ(query.status, 1);
    EXPECT_EQ(query.out, "*** ERROR *** Image file query (" + path +
                             ") failed: Failed to read GUIDs - Insane GUID pointer (0102fff0). Probably image is "
                             "corrupted\n");
}

TEST_F(ImageCommands, RiSavesUpToTheEndOfTheSecondaryImage) {
    HcaImage img = build_hca_image();
    img.set_word(0x10008, 0);
    flash_with(save(img));
    const std::string saved = file("saved.bin");
    const RunResult ri = run("fwburn", {"-d", "hca", "ri", saved});
    EXPECT_EQ(ri.status, 0) << ri.out << ri.err;
    EXPECT_EQ(ri.out, "");
    const std::vector<uint8_t> expected(img.bytes.begin(), img.bytes.begin() + img.images[1].end());
    EXPECT_EQ(read_file(saved), expected);
    const RunResult verify = run("fwburn", {"-i", saved, "verify"});
    EXPECT_EQ(verify.status, 0) << verify.out;
}

TEST_F(ImageCommands, RiOfAFlashWithoutAnImageFailsAndSavesNothing) {
    vtsim({"create", "hca", "--dev-id", "23108", "--flash", "amd-4m"});
    const std::string saved = file("saved.bin");
    const RunResult ri = run("fwburn", {"-d", "hca", "ri", saved});
    EXPECT_EQ(ri.status, 1);
    EXPECT_EQ(ri.out, VERIFY_FAILED);
    EXPECT_TRUE(read_file(saved).empty());
    const RunResult missing = run("fwburn", {"-d", "hca", "ri"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Missed <OUT_FILENAME> parameter after \"ri\" command\n");
}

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

TEST_F(ImageCommands, RbReadsTheImageFile) {
    const HcaImage img = build_hca_image();
    const std::string path = save(img);
    const RunResult words = run("fwburn", {"-i", path, "rb", "0x20", "8"});
    EXPECT_EQ(words.status, 0);
    EXPECT_EQ(words.out, "0x00000000 0x5a445a44 \n");

    const std::string out = file("part.bin");
    const RunResult saved = run("fwburn", {"-i", path, "rb", "0x10000", "0x108", out});
    EXPECT_EQ(saved.status, 0) << saved.out;
    EXPECT_EQ(read_file(out), std::vector<uint8_t>(img.bytes.begin() + 0x10000, img.bytes.begin() + 0x10108));

    const RunResult unaligned = run("fwburn", {"-i", path, "rb", "0x10000", "6"});
    EXPECT_EQ(unaligned.status, 1);
    EXPECT_EQ(unaligned.out, "*** ERROR *** Flash read failed: Length should be 4-bytes aligned.\n");
    const RunResult beyond = run("fwburn", {"-i", path, "rb", "0x40150", "8"});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.out,
              "*** ERROR *** Flash read failed: Reading 0x8 bytes from address 0x40150 is out of image limits "
              "(0x40154 bytes)\n");
}

}  // namespace
