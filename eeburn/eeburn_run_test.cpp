// eeburn end to end: the built program against simulated switches reached
// through their gateway and through an I2C adapter.
#include <sstream>

#include "eeburn/device/eeburn_test_fixture.h"

using namespace eeburn;

namespace {

// Four EEPROMs of 32 KB make 0x20000 bytes. A failsafe layout gives each copy half of them, so the
// primary starts at 0x50 and the secondary at 0x52.
const std::vector<SwitchEeprom> EEPROMS = {{0x50, 0x8000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x53, 0x8000}};
constexpr uint32_t FX3 = 0x00015000;  // primary 0x50, secondary 0x52

// The output with every progress line reduced to its final state.
std::string settled(const std::string& out) {
    std::istringstream in(out);
    std::string line, result;
    while (std::getline(in, line)) {
        // A progress line rewrites itself after each carriage return, so only the text behind the
        // last one would remain on a terminal. Every line gets a newline, so a missing one at the
        // very end of the output goes unnoticed.
        const size_t cr = line.rfind('\r');
        result += (cr == std::string::npos ? line : line.substr(cr + 1)) + "\n";
    }
    return result;
}

// Images built with different codes differ in their main code but share the recipe's GUIDs,
// description and serial number, which lets a test tell old code from new while the fields compare
// equal.
SwitchImage image_of(uint32_t code, const char* psid = "VT_SW_1") {
    SwitchImageRecipe r;
    r.eeproms = EEPROMS;
    r.main_code[0] = code;
    r.psid = psid;
    return build_switch_image(r);
}

// The fields of an image from image_of with its default PSID, as query prints them. Tests compare
// the whole output with this, so a change to the recipe's defaults has to be repeated here.
const char* const QUERY_OLD =
    "\nQuery:\n"
    "  Node GUID              0x0002c90000000100\n"
    "  System Image GUID      0x0002c90000000103\n"
    "  Node Description       Example switch\n"
    "  Board Serial Number    VT12345R01010106-001\n"
    "  PSID                   VT_SW_1\n";

class EeburnRun : public SwitchTest {
protected:
    RunResult eeburn(const std::vector<std::string>& args, RunOptions options = {}) {
        RunResult r = run("eeburn", args, options);
        r.out = settled(r.out);
        return r;
    }
    // Writes the image as text with both copies in it and returns the path to pass to the program.
    std::string img(const std::string& name, const SwitchImage& image) {
        write_text(file(name), switch_image_text(image, true));
        return file(name);
    }
};

class EeburnPaths : public EeburnRun, public ::testing::WithParamInterface<bool> {};

// The steps share one switch, and each starts from what the one before left behind: erased, one
// copy, two copies, then patched fields. Moving or dropping a step changes what the later ones
// print.
TEST_P(EeburnPaths, FirstInstallThenFailsafeUpdatesKeepingOrPatchingTheFields) {
    make_switch("sw", EEPROMS, GetParam(), FX3);
    const std::string first = img("first.img", image_of(0x11111111));
    const std::string second = img("second.img", image_of(0x22222222));

    // On erased EEPROMs neither copy is valid, so a failsafe burn has nothing to fall back on and
    // refuses.
    RunResult r = eeburn({"-d", "sw", "-i", first, "burn"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "- Checking primary image     -  Bad PLL checksum: Expected: ab, Actual: f0 \n"
              "- Checking secondary image   -  Bad PLL checksum: Expected: ab, Actual: f0 \n"
              "-E- Failsafe Burn failed: Both images on eeproms 50 and 52 are not valid. Can not perform failsafe "
              "burn.\n\n");
    // The refusal has to come before anything is programmed.
    EXPECT_EQ(device("sw")->state().counters.program_ops, 0u);

    // Without failsafe: one copy at base 0, laid out by the file's EEPROM table.
    r = eeburn({"-d", "sw", "-i", first, "-nofs", "-y", "b"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "- Checking primary image     -  Bad PLL checksum: Expected: ab, Actual: f0 \n"
              "- Checking secondary image   -  Bad PLL checksum: Expected: ab, Actual: f0 \n"
              "\n    You are about to replace current PSID in eeprom - \"\" with a different PSID - \"VT_SW_1\".\n"
              "\n    Is it OK ? (y/n) [n] : y\n"
              "- Burning primary image      -  OK \n"
              "- Verifying primary image    -  OK \n");
    // One copy fits in the first two EEPROMs, so the third stays erased.
    EXPECT_EQ(eeprom_bits("sw", 0x52), std::vector<uint8_t>(0x8000, 0xFF));
    r = eeburn({"-d", "sw", "query"});
    EXPECT_EQ(r.out, QUERY_OLD);

    // Failsafe update: the secondary copy is written and verified first; the fields stay the board's.
    r = eeburn({"-d", "sw", "-i", second, "bu"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "- Checking primary image     -  OK \n"
              "- Burning secondary image    -  OK \n"
              "- Verifying secondary image  -  OK \n"
              "- Burning primary image      -  OK \n"
              "- Verifying primary image    -  OK \n");
    r = eeburn({"-d", "sw", "q"});
    EXPECT_EQ(r.out, QUERY_OLD);
    // The board's fields came from the same recipe, so keeping them gives exactly the bytes of a
    // freshly built image and whole EEPROMs can be compared. Indexes 0 and 2 are the EEPROMs where
    // the two copies start.
    const SwitchImage expected = image_of(0x22222222);
    const std::vector<std::vector<uint8_t>> bits = expected.eeprom_bytes(true);
    EXPECT_EQ(eeprom_bits("sw", 0x50), bits[0]);
    EXPECT_EQ(eeprom_bits("sw", 0x52), bits[2]);

    // A new node GUID is asked about once, showing both values.
    r = eeburn({"-d", "sw", "-i", second, "-y", "-guid", "0x2c9000100d050", "-ndesc", "lab switch 7", "burn"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\n    You are about to replace Node GUID in eeprom:\n"
                         " Current value: 0x0002c90000000100\n"
                         " New value:     0x0002c9000100d050\n"
                         "\n    Is it OK ? (y/n) [n] : y\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" Current value: Example switch\n New value:     lab switch 7\n"), std::string::npos);
    r = eeburn({"-d", "sw", "query"});
    EXPECT_NE(r.out.find("  Node GUID              0x0002c9000100d050\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  Node Description       lab switch 7\n"), std::string::npos);

    // Without a terminal and without yes mode, a different PSID is not burnt.
    const std::string other_psid = img("other.img", image_of(0x33333333, "VT_SW_2"));
    // The run has no terminal to ask on, so the answer is taken as no. The read-back further down
    // still finds "lab switch 7", which shows that the refused burn changed no field.
    r = eeburn({"-d", "sw", "-i", other_psid, "burn"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\n    You are about to replace current PSID in eeprom - \"VT_SW_1\" with a different "
                         "PSID - \"VT_SW_2\".\n\n    Is it OK ? (y/n) [n] : -E- Failsafe Burn failed: Not on tty - "
                         "Can't interact. assuming \"no\" for question \"\n    Is it OK ? (y/n) [n] : \"\n\n"),
              std::string::npos)
        << r.out;

    // What ri reads back is the image again, and verifies as a file.
    r = eeburn({"-d", "sw", "ri", file("back.img")});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "- Reading primary image     -  OK \n"
              "- Reading secondary image   -  OK \n"
              "- Writing image file ...\n");
    r = eeburn({"-i", file("back.img"), "verify"});
    EXPECT_EQ(r.status, 0) << r.out;
    r = eeburn({"-i", file("back.img"), "query"});
    EXPECT_NE(r.out.find("  Node Description       lab switch 7\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Paths, EeburnPaths, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "I2cAdapter" : "Gateway"; });

TEST_F(EeburnRun, VerifyAndQueryFallBackToTheSecondaryCopy) {
    make_switch("sw", EEPROMS, false, FX3);
    const SwitchImage image = image_of(0x11111111);
    // Puts both copies straight into the simulated EEPROMs, so this test does not depend on burn.
    load("sw", image, true);
    // SPECIAL starts at 0x68 and is 0xac bytes long, so it ends at 0x114 and 0x100 lies inside it.
    // PLL and BOOT come before it and still pass, which leaves one bad section to report.
    device("sw")->eeprom(0)[0x100] ^= 0x01;  // inside SPECIAL of the primary copy
    RunResult r = eeburn({"-d", "sw", "verify"});
    // One valid copy is enough for status 0, even though the primary is reported as bad.
    EXPECT_EQ(r.status, 0);
    // The expected text stops before the CRC values, so it does not depend on the image's
    // contents.
    EXPECT_NE(r.out.find("Primary Image:\n  DEV OFFSET SIZE   TYPE       STATUS\n  50  000000 000028 PLL        OK\n"
                         "  50  000028 000040 BOOT       OK\n  50  000068 0000ac SPECIAL    Bad CRC: Aclual: "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nSecondary Image:\n  DEV OFFSET SIZE   TYPE       STATUS\n  52  000000 000028 PLL        OK"),
              std::string::npos);
    r = eeburn({"-d", "sw", "query"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, QUERY_OLD);

    // An image file names no secondary EEPROM: the copy at half the table's size is found.
    std::string text = switch_image_text(image, true);
    // The primary copy's SPECIAL section is bad; its boot section still gives the table.
    const std::string special = "START SPECIAL-GEO:0x00000000 00000068 50\n 00";
    // Changes the first data byte from 00 to 01 and leaves the START line alone, so the section is
    // still found and only its contents are wrong. Should the writer's layout change, find returns
    // npos and replace throws, so the test cannot go on with an intact image.
    text.replace(text.find(special), special.size(), "START SPECIAL-GEO:0x00000000 00000068 50\n 01");
    write_text(file("bad_primary.img"), text);
    r = eeburn({"-i", file("bad_primary.img"), "query"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, QUERY_OLD);

    // rb dumps raw bytes as one block.
    r = eeburn({"-d", "sw", "rb", "0x52", "4", "6", file("block.img")});
    EXPECT_EQ(r.status, 0) << r.out;
    char expected[200];
    // The dump has four bytes to a row, so six bytes make one full row and one of two. The
    // secondary copy starts at offset 0 of 0x52, so offset 4 there is byte 4 of the image.
    snprintf(expected, sizeof expected, "START ReadBlock 00000004 52\n %02x %02x %02x %02x\n %02x %02x\nEND ReadBlock\n\n",
             image.bytes[4], image.bytes[5], image.bytes[6], image.bytes[7], image.bytes[8], image.bytes[9]);
    // The file's bytes have no terminating zero, so the string is built from pointer and length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read_file(file("block.img")).data()),
                          read_file(file("block.img")).size()),
              expected);
    // bb writes a file's blocks as they are and reads them back.
    write_text(file("raw.img"), "START X 00000010 53\n 01 02 03\nEND X\n");
    r = eeburn({"-d", "sw", "-i", file("raw.img"), "bb"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "- Burning Image -  OK \n- Verifying     -  OK \n");
    // The block starts at 0x10, so its third byte is at 0x12.
    EXPECT_EQ(eeprom_bits("sw", 0x53)[0x12], 3);
}

// query's and verify's text forms rebuilt from their JSON by a real parser;
// what the text does not show follows as one JSON line.
const char* const QUERY_TEXT_FROM_JSON = R"py(import json, sys
d = json.load(sys.stdin)
labels = [("node_guid", "Node GUID"), ("system_image_guid", "System Image GUID"),
          ("node_description", "Node Description"), ("board_serial_number", "Board Serial Number"), ("psid", "PSID")]
print("\nQuery:\n" + "".join("  %-20s   %s\n" % (label, d.pop(key)) for key, label in labels), end="")
print(json.dumps(d, sort_keys=True), end="")
)py";

// The asserts cover what the text form cannot show: a copy's address equals that of its first
// section, and its error is null exactly when its result is ok. A copy without sections skips the
// address check.
const char* const VERIFY_TEXT_FROM_JSON = R"py(import json, sys
d = json.load(sys.stdin)
titles = {"primary": "Primary Image:\n", "secondary": "\nSecondary Image:\n"}
out = ""
for c in d["copies"]:
    out += titles[c["copy"]] + "  DEV OFFSET SIZE   TYPE       STATUS\n"
    for r in c["sections"]:
        out += "  %02x  %06x %06x %-10s %s\n" % (r["i2c_address"], r["offset"], r["size"], r["type"], r["status"])
    assert not c["sections"] or c["sections"][0]["i2c_address"] == c["i2c_address"]
    assert (c["result"] == "ok") == (c["error"] is None)
if d["result"] != "ok":
    out += "-E- Image check failed: " + d["error"] + "\n"
print(out, end="")
rest = {k: d[k] for k in ("source", "name", "device")}
rest["copies"] = [[c["copy"], c["i2c_address"], c["result"]] for c in d["copies"]]
print(json.dumps(rest, sort_keys=True), end="")
)py";

TEST_F(EeburnRun, QueryAndVerifyInJsonCarryTheValuesOfTheTextForms) {
    make_switch("sw", EEPROMS, false, FX3);
    load("sw", image_of(0x11111111), true);
    device("sw")->eeprom(0)[0x100] ^= 0x01;  // the primary copy is bad: query reads the secondary
    // An erased switch for the failing verify. With -pe 50 only the primary copy is listed and the
    // status is 1, while "sw" ends with 0 thanks to its good secondary.
    make_switch("blank", EEPROMS, false, FX3);
    const std::string path = img("good.img", image_of(0x11111111));
    // rest is the JSON line that the script prints after the rebuilt text. The script sorts its
    // keys, so they must be in alphabetical order here. Addresses are decimal in JSON: 80 is 0x50
    // and 82 is 0x52.
    const struct {
        std::vector<std::string> args;
        const char* script;
        int status;
        std::string rest;
    } cases[] = {
        {{"-d", "sw", "query"}, QUERY_TEXT_FROM_JSON, 0,
         R"({"active_copy": "secondary", "device": "sw", "device_id": 47396, "i2c_address": 82, "kind": "switch", )"
         R"("name": "sw", "part": "VT47396", "source": "device"})"},
        {{"-i", path, "query"}, QUERY_TEXT_FROM_JSON, 0,
         // The file names no DEVICE_TYPE.
         R"({"active_copy": "primary", "device": null, "device_id": null, "i2c_address": 80, "kind": "switch", )"
         R"("name": ")" + path + R"(", "part": null, "source": "image file"})"},
        {{"-d", "sw", "verify"}, VERIFY_TEXT_FROM_JSON, 0,
         R"({"copies": [["primary", 80, "failed"], ["secondary", 82, "ok"]], "device": "sw", "name": "sw", )"
         R"("source": "device"})"},
        {{"-d", "blank", "-pe", "50", "verify"}, VERIFY_TEXT_FROM_JSON, 1,
         R"({"copies": [["primary", 80, "failed"]], "device": "blank", "name": "blank", "source": "device"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        expect_json_rebuilds_text("eeburn", c.args, c.status, c.script, c.rest);
    }
}

// Commands may be shortened, as b, bu and q are in the tests above, but the long switches may not:
// --js and --list are refused as unknown.
TEST_F(EeburnRun, TheNewSwitchesAreWholeWordsBesideTheOldForms) {
    make_switch("sw", EEPROMS, false, FX3);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"--json", "-d", "sw", "ri", "x.img"}, 1,
         "-E- Command \"ri\" has no JSON form (--json is for query and verify).\n"},
        {{"--list-supported", "-d", "sw", "query"}, 1, "-E- No command is allowed with --list-supported.\n"},
        {{"--list-supported"}, 0,
         "Switches:\n"
         "  PART      DEVICE ID  IMAGE BUILT BY (fwgen -dev_type)\n"
         "  VT43132   43132      -\n"
         "  VT47396   47396      VT47396\n"},
        {{"--list-supported", "--json"}, 0,
         R"({"switches": [{"part": "VT43132", "device_id": 43132, "fwgen_dev_type": null}, )"
         R"({"part": "VT47396", "device_id": 47396, "fwgen_dev_type": "VT47396"}]})" "\n"},
        {{"--js", "-d", "sw", "query"}, 1, "-E- Invalid switch \"--js\" is specified.\n\n"},
        {{"--list", "query"}, 1, "-E- Invalid switch \"--list\" is specified.\n\n"},
        {{"--hjson"}, 1, "..."},  // still the help
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const RunResult r = eeburn(c.args);
        EXPECT_EQ(r.status, c.status);
        // Here "..." stands for the help text as a whole, recognised by its title; in CommandLine
        // the same mark introduces the end of the expected output.
        if (c.out == "...") EXPECT_NE(r.out.find("EEBURN - "), std::string::npos) << r.out;
        else EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(EeburnRun, CommandLine) {
    // This register value names addresses where no EEPROM answers, so a plain query finds no valid
    // image. Adding -pe 50 sends it to the erased EEPROM, where it fails on the PLL checksum
    // instead.
    make_switch("sw", EEPROMS, false, 0x04030A00);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // the whole output, or its end when it starts with "..."
    } cases[] = {
        {{}, 1, "...\n-E- No command given. See help for details.\n"},
        {{"-v", "-bogus"}, 0, "BIN: 1.0.2 .\n"},
        {{"-vv"}, 0, "BIN: 1.0.2 . SVN Revision: 2676 $\n"},
        {{"-d", "sw", "-i", "x.img", "query"}, 1,
         "-E- Command \"query\" requires either an image file or a device, but both an image file and a device are "
         "given.\n"},
        {{"-d", "sw", "bb"}, 1,
         "-E- Command \"bb\" requires both an image file and a device, but only a device is given.\n"},
        {{"ri"}, 1, "-E- Command \"ri\" requires only a device, but nither device nor an image file is given.\n"},
        {{"-d", "sw", "ri", "a", "b"}, 1, "-E- Command \"ri\" requires 1 arguments, but 2 arguments were given\n"},
        {{"-d", "sw", "r"}, 1, "-E- Invalid command \"r\".\n\n"},
        {{"-x"}, 1, "-E- Invalid switch \"-x\" is specified.\n\n"},
        {{"-d"}, 1, "-E- Missing parameter after \"-device\" switch\n"},
        {{"-se"}, 1, "-E- Missing parameter after \"-se\" switch\n"},
        {{"-pe", "5x"}, 1, "-E- Bad argument for -pe flag (5x). Expecting a hexadecimal integer.\n"},
        {{"-d", "sw", "ri"}, 1, "-E- Command \"ri\": Missing parameter <output image file> \n"},
        {{"-d", "sw", "rb", "50", "zz"}, 1,
         "-E- Bad argument #1 (offset) for rb command (zz). Expecting a hexadecimal integer.\n"},
        {{"-d", "nosuch", "query"}, 1, "-E- Failed to open device nosuch: No such file or directory\n"},
        // The FX3 register names 0x0a and 0x57, where no EEPROM answers.
        {{"-d", "sw", "query"}, 1, "-E- Image query failed: No valid image.\n"},
        {{"-d", "sw", "-pe", "50", "query"}, 1,
         "-E- Image query failed: Bad PLL checksum: Expected: ab, Actual: f0\n"},
        {{"-i", "x.bin", "query"}, 1,
         "-E- Failed to open image file x.bin: Unsupported file format (.bin). Supported formats: .img \n"},
        {{"-h"}, 1, "...    ri       - Read the fw image on the flash.\n\n"},
        {{"-hh"}, 1, "...        eeburn -d /dev/vdt/vtusb-1 ri image1.img\n\n"},
    };
    for (Case& k : cases) {
        std::string joined;
        // Labels a failure with the case's arguments; the case without arguments has an empty
        // label.
        for (const std::string& a : k.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const RunResult r = eeburn(k.args);
        EXPECT_EQ(r.status, k.status);
        std::string expected = k.out;
        // The program prints the path it was started with, which is known only at run time. The
        // replacement applies to any expected text containing BIN in capitals, so a new case must
        // not use that word for anything else.
        const size_t bin = expected.find("BIN");
        if (bin != std::string::npos) expected.replace(bin, 3, bin_path("eeburn"));
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        if (expected.rfind("...", 0) == 0) {
            expected = expected.substr(3);
            // The sizes are unsigned: for an output shorter than expected, the subtraction below
            // would wrap round and substr would throw.
            ASSERT_GE(r.out.size(), expected.size()) << r.out;
            EXPECT_EQ(r.out.substr(r.out.size() - expected.size()), expected);
        } else {
            EXPECT_EQ(r.out, expected);
        }
    }
}

}  // namespace

namespace {

TEST_F(EeburnRun, PowerCutsDuringAFailsafeBurnLeaveAValidCopy) {
    make_switch("sw", EEPROMS, false, FX3);
    load("sw", image_of(0x11111111), true);
    const std::string update = img("update.img", image_of(0x22222222));
    // A whole burn writes 46 pages: 23 per copy, the PLL word last.
    for (int cut : {0, 11, 22, 23, 40}) {
        // Every round starts with two valid copies, since the one before ended in a complete burn.
        // The secondary is written first: 0, 11 and 22 cut into it, 22 just before its PLL word;
        // 23 falls between the copies, and 40 comes 17 pages into the primary.
        SCOPED_TRACE("cut after " + std::to_string(cut));
        vtsim({"fault", "sw", "power-cut-after", std::to_string(cut)});
        RunResult r = eeburn({"-d", "sw", "-i", update, "-y", "burn"});
        EXPECT_EQ(r.status, 1);
        // The loss of power shows up at the next register access through the gateway, so the burn
        // ends with a read error although it was writing.
        EXPECT_NE(r.out.find("-E- Failsafe Burn failed: CR read failed: Input/output error\n"), std::string::npos)
            << r.out;
        vtsim({"fault", "sw", "power-on"});
        r = eeburn({"-d", "sw", "query"});
        // A successful query after power returns proves that at least one copy is still valid.
        EXPECT_EQ(r.status, 0) << r.out;
        // Failsafe mode is used again on purpose: it refuses to burn when both copies are invalid,
        // so success also shows that an interrupted burn can simply be repeated.
        r = eeburn({"-d", "sw", "-i", update, "-y", "burn"});
        EXPECT_EQ(r.status, 0) << r.out;
        r = eeburn({"-d", "sw", "verify"});
        EXPECT_EQ(r.status, 0) << r.out;
        // Status 0 is not enough here, since verify also returns it with one bad copy; no "Bad" in
        // the output means that both were restored.
        EXPECT_EQ(r.out.find("Bad"), std::string::npos) << r.out;
    }
}

}  // namespace
