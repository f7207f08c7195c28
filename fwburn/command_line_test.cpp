/*
 * Checks how fwburn turns its command line into options, command rows and GUIDs. Switches go
 * through parse, which runs parse_command_line on a made-up argv and hands back the status with
 * the filled options. Command words go straight to find_command, and board serial numbers go
 * through bsn_output to parse_bsn. The larger tests walk a table of cases and print the failing
 * case with the mismatch.
 */
#include "fwburn/command_line.h"

#include <gtest/gtest.h>

#include <functional>


using namespace fwburn;

namespace {

struct Parsed {
    int status;
    CommandLine cl;
    BurnOptions settings;  // the options that the flash and the questions are given
};

// Takes the arguments by value because parse_command_line wants writable char pointers: they point
// into these strings and stay valid until parse returns.
Parsed parse(std::vector<std::string> args) {
    // The program name goes in as argv[0] before the pointers are collected; inserting it later
    // could move the strings and leave the pointers dangling.
    args.insert(args.begin(), "fwburn");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p;
    // Keeps help and error text out of the test log. GoogleTest allows one stdout capture at a
    // time, so the text is fetched, and dropped, right after the call.
    testing::internal::CaptureStdout();
    p.status = parse_command_line(int(argv.size()), argv.data(), p.cl);
    testing::internal::GetCapturedStdout();
    p.settings = p.cl.options;
    return p;
}

struct SwitchCase {
    std::vector<std::string> args;
    std::function<bool(const Parsed&)> holds;
    const char* what;
};

// Short forms are resolved switch by switch: -u and even -ux set use_image_ps, yet -unlock sets
// unlock_bypass and leaves use_image_ps off, and -s means silent while -skip_is does not. A line
// without a command word still has to parse.
TEST(CommandLine, SwitchesMatchByTheirOwnRule) {
    const SwitchCase cases[] = {
        {{"-d", "dev"}, [](const Parsed& p) { return p.cl.options.device == "dev"; }, "-d is -device"},
        {{"-devic", "dev"}, [](const Parsed& p) { return p.cl.options.device == "dev"; }, "-devic is -device"},
        {{"-device", "dev"}, [](const Parsed& p) { return p.cl.options.device == "dev"; }, "-device"},
        {{"-i", "f.bin"}, [](const Parsed& p) { return p.cl.options.image == "f.bin"; }, "-i is -image"},
        {{"-u"}, [](const Parsed& p) { return p.cl.options.use_image_ps; }, "-u is -use_image_ps"},
        {{"-ux"}, [](const Parsed& p) { return p.cl.options.use_image_ps; }, "-ux is -use_image_ps"},
        {{"-unlock"},
         [](const Parsed& p) { return p.settings.unlock_bypass && !p.cl.options.use_image_ps; },
         "-unlock keeps its meaning"},
        {{"-nofs"}, [](const Parsed& p) { return !p.cl.options.failsafe; }, "-nofs"},
        {{"-nofsx"}, [](const Parsed& p) { return !p.cl.options.failsafe; }, "-nofsx is -nofs"},
        {{"-s"}, [](const Parsed& p) { return p.cl.options.silent; }, "-s is -silent"},
        {{"-skip_is"}, [](const Parsed& p) { return p.cl.options.skip_is && !p.cl.options.silent; }, "-skip_is"},
        {{"-y"}, [](const Parsed& p) { return p.settings.assume_yes; }, "-y is -yes"},
        {{"-dual_image"}, [](const Parsed& p) { return !p.cl.options.single_image; }, "-dual_image"},
        {{"-clear_semaphore"}, [](const Parsed& p) { return p.cl.options.clear_semaphore; }, "-clear_semaphore"},
        {{"-noerase", "-noburn", "-crc", "-byte_mode", "-bytewrite"},
         [](const Parsed& p) {
             const BurnOptions& s = p.settings;
             return s.no_erase && s.no_burn && s.print_crc && s.byte_mode && s.byte_write;
         },
         "process-wide settings"},
        {{"-vsd1", "board", "-vsd2", "PS"},
         [](const Parsed& p) {
             const BurnOptions& o = p.cl.options;
             return o.vsd_given && o.vsd == "board" && o.psid_given && o.psid == "PS";
         },
         "-vsd1 and -vsd2"},
        {{"-psid", ""}, [](const Parsed& p) { return p.cl.options.psid_given; }, "an empty PSID counts as given"},
        {{"-guid", "0x10"},
         [](const Parsed& p) {
             // A single value fills the four entries by counting up, so 0x10 gives 0x10, 0x11,
             // 0x12 and 0x13.
             const uint64_t* g = p.cl.options.guids;
             return p.cl.options.guids_given && g[0] == 0x10 && g[1] == 0x11 && g[2] == 0x12 && g[3] == 0x13;
         },
         "-guid assigns four consecutive GUIDs"},
        {{"-guids", "1", "0x2", "3", "4", "q"},
         [](const Parsed& p) {
             // Decimal and 0x values may be mixed. The word after the fourth value must come out
             // as the command, which shows that the switch takes exactly four.
             const uint64_t* g = p.cl.options.guids;
             return g[0] == 1 && g[1] == 2 && g[2] == 3 && g[3] == 4 && p.cl.command == "q";
         },
         "-guids takes four values in order"},
        {{"-guid", "0x100", "-bsn", "VT12345-A010107-001"},
         [](const Parsed& p) { return p.cl.options.guids[0] == 0x0002C90111623200ULL; },
         "a later GUID switch overrides an earlier one"},
        {{"--json", "q"},
         [](const Parsed& p) {
             BurnOptions plain;
             plain.json = true;
             const BurnOptions& o = p.cl.options;
             return o.json && o.device == plain.device && o.silent == plain.silent && p.cl.command == "q";
         },
         "--json asks for JSON and nothing else"},
        {{"-s", "rw", "-d", "x"},
         [](const Parsed& p) {
             // Once rw is seen, switch parsing ends: -d and x land in params and device stays
             // empty.
             return p.cl.has_command && p.cl.command == "rw" && p.cl.params == std::vector<std::string>{"-d", "x"} &&
                    p.cl.options.device.empty();
         },
         "arguments after the command word are its parameters"},
    };
    for (const SwitchCase& c : cases) {
        const Parsed p = parse(c.args);
        // -1 is the status of a parse that succeeded; rejected switches and help give 1.
        EXPECT_EQ(p.status, -1) << c.what;
        EXPECT_TRUE(c.holds(p)) << c.what;
    }
}

// The loose matching of the single-dash switches does not carry over to --json: a shorter, longer
// or single-dash spelling is refused, and -d must not turn JSON on.
TEST(CommandLine, JsonIsMatchedWholeAndTakesNoOtherSwitchsForms) {
    for (const char* invalid : {"--j", "--jso", "--jsonx", "-json"}) EXPECT_EQ(parse({invalid, "q"}).status, 1) << invalid;
    EXPECT_FALSE(parse({"-d", "dev", "q"}).cl.options.json);
    EXPECT_EQ(parse({"--h"}).status, 1);  // still help
}

// An abbreviation works just where the command's row allows it. b means burn although bb also
// starts with b, while r stays invalid because rw, rb and ri must be typed in full. Matching is
// case-sensitive, and an empty word finds nothing rather than the first row.
TEST(CommandLine, CommandWordsAndAbbreviations) {
    const struct {
        const char* word;
        const char* name;  // null: invalid
    } cases[] = {
        {"b", "burn"},       {"bu", "burn"},     {"burn", "burn"},   {"bb", "bb"},     {"q", "query"},
        {"quer", "query"},   {"v", "verify"},    {"e", "erase"},     {"rw", "rw"},     {"wbne", "wbne"},
        {"cfi", "cfi"},      {"clear_semaphore", "clear_semaphore"}, {"r", nullptr},   {"burnx", nullptr},
        {"clear", nullptr},  {"w", nullptr},     {"", nullptr},      {"BURN", nullptr},
    };
    for (const auto& c : cases) {
        const CommandInfo* row = find_command(c.word);
        // EXPECT_STREQ takes two null pointers as equal, so an invalid word needs no branch of its
        // own.
        EXPECT_STREQ(row ? row->name : nullptr, c.name) << '"' << c.word << '"';
    }
}

std::string bsn_output(const char* bsn, uint64_t guids[GUID_COUNT], bool& ok) {
    testing::internal::CaptureStdout();
    ok = parse_bsn(bsn, guids);
    return testing::internal::GetCapturedStdout();
}

// The first GUID is 0x0002C90100000000 + index * 112 + (cc - 1) * 8, with index = ((yy * 12 + mm -
// 1) * 31 + dd - 1) * 1000 + nnn - 1. For 010107-001 the index is 7 * 12 * 31 * 1000 = 2604000,
// and times 112 that is 0x11623200; chip 03 adds 16, giving 0x11623210. A missing chip number
// counts as 01.
TEST(CommandLine, BsnGivesFourGuids) {
    const struct {
        const char* bsn;
        uint64_t node;
    } cases[] = {
        {"VT12345-A010107-001", 0x0002C90111623200ULL},
        {"VT12345-A010107-001-03", 0x0002C90111623210ULL},
        {"vt12345a010107-001", 0x0002C90111623200ULL},     // no dash before the revision letter
        {"VT12345-A99010107-001", 0x0002C90111623200ULL},  // revision digits shift the fields
        {"VT12345-A010107-001-03junk", 0x0002C90111623210ULL},
        // The largest index still fits in 32 bits: ((99*12+11)*31+30)*1000+998.
        {"VT12345-Z311299-999-14", 0x0002C90100000000ULL | (37199998ULL * 112 + 13 * 8)},
    };
    for (const auto& c : cases) {
        uint64_t g[GUID_COUNT] = {};
        bool ok = false;
        const std::string out = bsn_output(c.bsn, g, ok);
        ASSERT_TRUE(ok) << c.bsn << ": " << out;
        for (int i = 0; i < GUID_COUNT; ++i) EXPECT_EQ(g[i], c.node + uint64_t(i)) << c.bsn;
    }
}

// A BSN of the wrong shape gets the one-line message, while one of the right shape with a field
// out of range gets the format line followed by the field's own complaint. The chip limit fits the
// GUID spacing: 14 chips * 8 = 112 per board.
TEST(CommandLine, BsnErrors) {
    const std::string range = "Valid BSN format is: VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n";
    const std::string invalid = "Invalid BSN. Should be VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n";
    const struct {
        const char* bsn;
        std::string message;
    } cases[] = {
        {"VT1234-A010107-001", invalid},         {"XT12345-A010107-001", invalid},
        {"VT12345-9010107-001", invalid},        {"VT12345-A0101070-001", invalid},
        {"VT12345-A010107001", invalid},         {"VT12345-A010107-01", invalid},
        {"VT12345-A010107-001-3", invalid},      {"VT12345-A010107-001x", invalid},
        {"VT12345--A010107-001", invalid},
        {"VT12345-A320107-001", range + "Day (dd) should not exceed 31.\n"},
        {"VT12345-A000107-001", range + "Day (dd) can't be zero.\n"},
        {"VT12345-A011307-001", range + "Months (mm) should not exceed 12.\n"},
        {"VT12345-A010007-001", range + "Months (mm) can't be zero.\n"},
        {"VT12345-A010100-001", range + "Year (yy) can't be zero.\n"},
        {"VT12345-A010107-000", range + "Number (num) can't be zero.\n"},
        {"VT12345-A010107-001-15", range + "Chip number (cc) should not exceed 14.\n"},
        {"VT12345-A010107-001-00", range + "Chip number (cc) can't be zero.\n"},
        // Day is checked before month.
        {"VT12345-A000000-000", range + "Day (dd) can't be zero.\n"},
    };
    for (const auto& c : cases) {
        uint64_t g[GUID_COUNT] = {};
        bool ok = true;
        EXPECT_EQ(bsn_output(c.bsn, g, ok), c.message) << c.bsn;
        EXPECT_FALSE(ok) << c.bsn;
    }
}

}  // namespace
