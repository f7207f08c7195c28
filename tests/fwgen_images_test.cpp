// Images that fwgen builds from the example firmware sources: the binary and
// the text image hold the same bytes, the burner verifies and burns them, and
// a newer build updates a burnt adapter failsafe.
#include <gtest/gtest.h>

#include <filesystem>

#include "imgfile/img_reader.h"
#include "tests/support/sim_dir.h"

namespace {

const std::string EXAMPLES = std::string(FWSUITE_SOURCE_DIR) + "/examples/";

struct Example {
    const char* name;       // examples/<name>.fw and .ini
    const char* dev_type;
    std::vector<std::string> create;  // vtsim create arguments after the name
};

const Example PARALLEL = {"vt23108_parallel", "VT23108", {"--dev-id", "23108", "--flash", "amd-4m"}};
const Example SPI = {"vt25204_spi", "VT25204", {"--dev-id", "25204", "--flash", "spi-2m", "--flash-type", "spi"}};

class FwgenImages : public SimDirTest {
protected:
    RunResult fwgen(const Example& e, const std::string& out, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"-fw", EXAMPLES + e.name + ".fw", "-conf", EXAMPLES + e.name + ".ini",
                                         "-dev_type", e.dev_type, "-wrimage", out};
        args.insert(args.end(), more.begin(), more.end());
        return run("fwgen", args);
    }
    std::string text_of(const std::string& path) {
        const std::vector<uint8_t> bytes = read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }
    // The blocks of a text image laid out at their positions over 0xFF.
    std::vector<uint8_t> laid_out(const std::string& img_path) {
        const std::string text = text_of(img_path);
        write_text(file("blocks.img"), text.substr(text.find("START ")));
        ImgBlockReader reader;
        std::vector<ImgBlock> blocks;
        EXPECT_TRUE(reader.read(file("blocks.img"), blocks)) << reader.err();
        std::vector<uint8_t> image;
        for (const ImgBlock& b : blocks) {
            if (image.size() < b.position + b.bytes.size()) image.resize(b.position + b.bytes.size(), 0xFF);
            std::copy(b.bytes.begin(), b.bytes.end(), image.begin() + b.position);
        }
        return image;
    }
};

TEST_F(FwgenImages, BinaryVerifiesAndTextBlocksHoldTheSameBytes) {
    for (const Example& e : {PARALLEL, SPI}) {
        const RunResult bin = fwgen(e, file("fw.bin"), {"-format", "BINARY"});
        EXPECT_EQ(bin.out, "") << e.name;
        ASSERT_EQ(bin.status, 0) << e.name;
        const RunResult verify = run("fwburn", {"-i", file("fw.bin"), "verify"});
        EXPECT_EQ(verify.status, 0) << verify.out;
        EXPECT_NE(verify.out.find("FW Image verification succeeded. Image is OK."), std::string::npos);

        ASSERT_EQ(fwgen(e, file("fw.img")).status, 0) << e.name;
        EXPECT_EQ(laid_out(file("fw.img")), read_file(file("fw.bin"))) << e.name;
    }
    // The failsafe text image's header: where the burner replaces GUIDs and
    // VSDs and recomputes CRCs, and where each copy and pointer sector lies.
    const std::string img = text_of(file("fw.img"));
    EXPECT_EQ(img.substr(0, img.find("START ")),
              "\nDEVICE_TYPE VT25204\n\n\n"
              "REPLACE GUIDS 00030168 00\nREPLACE GUIDS 00040168 00\n"
              "REPLACE VSD  00010020 00\nREPLACE VSD  00020020 00\n"
              "REPLACE CRC  00030158 00 00030184 00 00030188 00\nREPLACE CRC  00040158 00 00040184 00 00040188 00\n"
              "REPLACE CRC  00010000 00 00010100 00 00010104 00\nREPLACE CRC  00020000 00 00020100 00 00020104 00\n\n"
              "PS        0 00010000 00\nSIGNATURE 0 00010008 00\nIMAGE     0 00030000 00\n\n"
              "PS        1 00020000 00\nSIGNATURE 1 00020008 00\nIMAGE     1 00040000 00\n\n\n");
}

TEST_F(FwgenImages, BurnThenUpdateFailsafeWithANewerBuild) {
    for (const Example& e : {PARALLEL, SPI}) {
        std::vector<std::string> create = {"create", "hca"};
        create.insert(create.end(), e.create.begin(), e.create.end());
        vtsim(create);
        ASSERT_EQ(fwgen(e, file("old.bin"), {"-format", "binary"}).status, 0);
        ASSERT_EQ(fwgen(e, file("new.bin"), {"-format", "binary", "-FW.Minor Rev ID", "3"}).status, 0);
        const RunResult install = run(
            "fwburn", {"-d", "hca", "-i", file("old.bin"), "-nofs", "-guid", "0x0002c90000001000", "-use_image_ps", "-y",
                       "burn"});
        ASSERT_EQ(install.status, 0) << install.out;
        const RunResult update = run("fwburn", {"-d", "hca", "-i", file("new.bin"), "burn"});
        ASSERT_EQ(update.status, 0) << update.out;
        EXPECT_EQ(run("fwburn", {"-d", "hca", "verify"}).status, 0);
        const RunResult query = run("fwburn", {"-d", "hca", "query"});
        EXPECT_NE(query.out.find("FW Version:      1.3.0\n"), std::string::npos) << query.out;
        EXPECT_NE(query.out.find("GUIDs:           0002c90000001000 0002c90000001001"), std::string::npos) << query.out;
        vtsim({"remove", "hca"});
    }
}

// A new-generation adapter's image has no failsafe area: it verifies and
// queries as one image at 0, and a first install writes it without failsafe.
TEST_F(FwgenImages, NewGenerationExampleVerifiesQueriesAndInstalls) {
    const Example NEW_GEN = {"vt25408_newgen", "VT25408", {}};
    const RunResult built = fwgen(NEW_GEN, file("ng.bin"), {"-format", "binary"});
    ASSERT_EQ(built.status, 0) << built.out;
    const RunResult verify = run("fwburn", {"-i", file("ng.bin"), "verify"});
    EXPECT_EQ(verify.status, 0) << verify.out;
    // BOOT2 follows the signature and the ten prolog words.
    EXPECT_EQ(verify.out.rfind("\nShort image:\n     /0x00000038-0x00000147 (0x000110)/ (BOOT2) - OK\n", 0), 0u)
        << verify.out;
    const std::string queried_fields =
        "Image type:      Short\n"
        "FW Version:      1.2.0\n"
        "Device ID:       25408\n"
        "Chip Revision:   A0\n"
        "GUID Des:        Node             Port1            Port2            Sys image\n";
    const std::string texts =
        "\nBoard ID:        Example new-generation board (VT_25408000001)\n"
        "VSD:             Example new-generation board\n"
        "PSID:            VT_25408000001\n";
    const RunResult query = run("fwburn", {"-i", file("ng.bin"), "query"});
    EXPECT_EQ(query.status, 0) << query.out;
    // The system image GUID left 0 takes the node GUID.
    EXPECT_EQ(query.out, queried_fields +
                             "GUIDs:           0002c90100000100 0002c90100000101 0002c90100000102 0002c90100000100 " +
                             texts);

    // The simulated new-generation adapter, with its default flash part.
    vtsim({"create", "hca", "--dev-id", "25408"});
    const RunResult install = run("fwburn", {"-d", "hca", "-i", file("ng.bin"), "-nofs", "-guid", "0x0002c90000001000",
                                             "-use_image_ps", "-y", "-silent", "burn"});
    ASSERT_EQ(install.status, 0) << install.out;
    const RunResult on_flash = run("fwburn", {"-d", "hca", "verify"});
    EXPECT_EQ(on_flash.status, 0) << on_flash.out;
    EXPECT_EQ(on_flash.out, verify.out);
    EXPECT_EQ(run("fwburn", {"-d", "hca", "query"}).out,
              queried_fields + "GUIDs:           0002c90000001000 0002c90000001001 0002c90000001002 0002c90000001003 " +
                  texts);
}

TEST_F(FwgenImages, NewGenerationAndDeviceNames) {
    // VT26418 builds for 25418: the source must carry that device's stamp.
    std::string source = text_of(EXAMPLES + "vt25408_newgen.fw");
    source.replace(source.find("VT25408"), 7, "VT25418");
    write_text(file("vt25418.fw"), source);
    const RunResult r = run("fwgen", {"-fw", file("vt25418.fw"), "-dev_type", "VT26418", "-wrimage", file("ng.img")});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string img = text_of(file("ng.img"));
    EXPECT_EQ(img.substr(0, 21), "\nDEVICE_TYPE VT25418\n");
    // No failsafe area on a new-generation adapter: one copy at 0.
    EXPECT_EQ(img.find("PS "), std::string::npos);
    EXPECT_NE(img.find("START PrologSection_PLL_EEPROMID 00000000 00\n"), std::string::npos);

    const RunResult dwords = fwgen(PARALLEL, file("w.txt"), {"-format", "dwords", "-nofs"});
    EXPECT_EQ(dwords.out, "\n-E- Error: HCA image compiler currently supports only IMAGE and BINARY formats\n\n");
    EXPECT_EQ(dwords.status, 1);
    EXPECT_FALSE(std::filesystem::exists(file("w.txt")));
    EXPECT_EQ(run("fwgen", {"-help"}).status, 0);
    EXPECT_EQ(run("fwgen", {}).status, 1);
}

}  // namespace

namespace {

// A switch firmware with two EEPROMs of 32 KB: one failsafe copy in each.
const char SWITCH_SOURCE[] =
    "<!-- VT47396 Firmware image\n<section name=\"FWParameters\">\n<FWParameters>\n"
    "<group name=\"EEPROM\">\n"
    "  <param name=\"amount\" type=\"dummy\" def=\"2\"/>\n"
    "  <param name=\"eeprom1_address\" type=\"dummy\" def=\"0x56\"/>\n"
    "  <param name=\"eeprom1_size\" type=\"dummy\" def=\"32\"/>\n"
    "  <param name=\"eeprom2_address\" type=\"dummy\" def=\"0x57\"/>\n"
    "  <param name=\"eeprom2_size\" type=\"dummy\" def=\"32\"/>\n"
    "</group>\n<group name=\"PLL\">\n"
    "  <param name=\"w1\" type=\"dummy\" def=\"0x11111111\"/>\n  <param name=\"w2\" type=\"dummy\" def=\"0x22222222\"/>\n"
    "  <param name=\"w3\" type=\"dummy\" def=\"0x33333333\"/>\n  <param name=\"w4\" type=\"dummy\" def=\"0x44444400\"/>\n"
    "</group>\n<group name=\"Auto\">\n"
    "  <param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"8\" hidden=\"1\" def=\"1.0\"/>\n"
    "  <param name=\"boot_start\" type=\"dummy\" def=\"0x20000010\"/>\n"
    "</group>\n<group name=\"FWInfo\">\n"
    "  <param name=\"FW_VER_MAJOR\" type=\"dummy\" def=\"3\"/>\n  <param name=\"FW_VER_MINOR\" type=\"dummy\" def=\"1\"/>\n"
    "  <param name=\"FW_VER_SUBMINOR\" type=\"dummy\" def=\"7\"/>\n"
    "</group>\n<group name=\"SW\">\n"
    "  <param name=\"node_guid\" type=\"dummy\" repr=\"uns64\" tag=\"5\" offs=\"0\" def=\"0x0002c90200001234\"/>\n"
    "</group>\n</FWParameters>\n</section>\n"
    "<bsection name=\"boot\" beg=\"0x20000000\" start=\"0x20000000\">\n"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
    "b0 07 00 08 b0 07 00 09 \n</bsection>\n";

// The blocks of a switch text image, EEPROM by EEPROM, hold the same bytes as
// the binary files <base>_<address>.bin.
void expect_eeprom_files_match(const std::string& img, const std::string& base, const std::vector<uint8_t>& addresses) {
    const TempDir dir;
    write_text(dir.file("blocks.img"), img.substr(img.find("START ")));
    ImgBlockReader reader;
    std::vector<ImgBlock> blocks;
    ASSERT_TRUE(reader.read(dir.file("blocks.img"), blocks)) << reader.err();
    for (uint8_t address : addresses) {
        std::vector<uint8_t> eeprom;
        for (const ImgBlock& b : blocks) {
            if (b.device != address) continue;
            EXPECT_EQ(b.position, eeprom.size()) << b.name;
            eeprom.insert(eeprom.end(), b.bytes.begin(), b.bytes.end());
        }
        char name[16];
        snprintf(name, sizeof name, "_%02x.bin", address);
        EXPECT_FALSE(eeprom.empty()) << name;
        EXPECT_EQ(read_file(base + name), eeprom) << name;
    }
}

TEST_F(FwgenImages, SwitchImageInEveryFormat) {
    write_text(file("sw.fw"), SWITCH_SOURCE);
    const RunResult text = run("fwgen", {"-fw", file("sw.fw"), "-wrimage", file("sw.img")});
    ASSERT_EQ(text.status, 0) << text.out;
    const std::string img = text_of(file("sw.img"));
    EXPECT_EQ(img.substr(0, img.find("REPLACE")),
              "\nDEVICE_TYPE VT47396\nMAJ_FW_VER 3\nMIN_FW_VER 1\nSUB_MIN_FW_VER 7\n\n"
              "DEVMAP 00008000 56\nDEVMAP 00008000 57\n\n");
    EXPECT_NE(img.find("\nIMAGE 0 00000000 56\nIMAGE 1 00000000 57\n\nSTART PLL 00000000 56\n"), std::string::npos);
    EXPECT_NE(img.find("\nSTART PLL 00000000 57\n"), std::string::npos);

    // Each EEPROM's file holds the bytes of that EEPROM's blocks.
    ASSERT_EQ(run("fwgen", {"-fw", file("sw.fw"), "-wrimage", file("sw"), "-format", "binary"}).status, 0);
    expect_eeprom_files_match(img, file("sw"), {0x56, 0x57});

    const RunResult words = run("fwgen", {"-fw", file("sw.fw"), "-wrimage", file("sw.txt"), "-format", "dwords", "-nofs"});
    ASSERT_EQ(words.status, 0) << words.out;
    EXPECT_EQ(text_of(file("sw.txt")).substr(0, 91),
              "\n#\n# Section PLL start, EEPROM:56 OFFSET:00000000 (00000000)\n0x11111111  # EEPROM:56 OFFSET");
}

TEST_F(FwgenImages, ExampleSwitchImageBurnsAndUpdatesFailsafe) {
    const std::vector<std::string> example = {"-fw", EXAMPLES + "vt47396_switch.fw", "-conf",
                                              EXAMPLES + "vt47396_switch.ini"};
    auto fwgen_switch = [&](const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> args = example;
        args.insert(args.end(), {"-wrimage", out});
        args.insert(args.end(), more.begin(), more.end());
        return run("fwgen", args);
    };
    const RunResult built = fwgen_switch(file("sw-1.2.img"), {});
    ASSERT_EQ(built.status, 0) << built.out;
    ASSERT_EQ(fwgen_switch(file("sw-1.3.img"), {"-FWInfo.FW_VER_MINOR", "3"}).status, 0);
    ASSERT_EQ(fwgen_switch(file("sw"), {"-format", "BINARY"}).status, 0);
    const std::string img = text_of(file("sw-1.2.img"));
    EXPECT_EQ(img.substr(0, img.find("DEVMAP")),
              "\nDEVICE_TYPE VT47396\nMAJ_FW_VER 1\nMIN_FW_VER 2\nSUB_MIN_FW_VER 0\n\n");
    EXPECT_NE(text_of(file("sw-1.3.img")).find("\nMIN_FW_VER 3\n"), std::string::npos);
    // The failsafe copies start in the first and the third EEPROM.
    EXPECT_NE(img.find("\nIMAGE 0 00000000 50\nIMAGE 1 00000000 52\n"), std::string::npos) << img;
    // A copy this small stays within the first EEPROM of each half.
    expect_eeprom_files_match(img, file("sw"), {0x50, 0x52});

    vtsim({"create", "sw", "--dev-id", "47396", "--eeproms", "0x50:32K,0x51:32K,0x52:32K,0x53:32K", "--fx3",
           "0x50,0x52"});
    // Blank EEPROMs hold no copy to fall back on: the first burn is not failsafe.
    RunResult r = run("eeburn", {"-d", "sw", "-i", file("sw-1.2.img"), "-nofs", "-y", "burn"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string expected_query =
        "\nQuery:\n"
        "  Node GUID              0x0002c90000002000\n"
        "  System Image GUID      0x0002c90000002003\n"
        "  Node Description       Example switch\n"
        "  Board Serial Number    VT12345R01010100-001\n"
        "  PSID                   VT_SW_0000001\n";
    r = run("eeburn", {"-d", "sw", "query"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, expected_query);

    r = run("eeburn", {"-d", "sw", "-i", file("sw-1.3.img"), "burn"});
    ASSERT_EQ(r.status, 0) << r.out;
    r = run("eeburn", {"-d", "sw", "verify"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(run("eeburn", {"-d", "sw", "query"}).out, expected_query);
    EXPECT_EQ(run("eeburn", {"-i", file("sw-1.3.img"), "verify"}).status, 0);
}

}  // namespace
