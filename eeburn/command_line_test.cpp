/*
 * Checks switch parsing and command lookup from the outside, through the public functions and the
 * text they print. parse() stands in for main: it builds an argument vector, runs
 * parse_command_line and keeps status, result and output together. The tables then pair an input
 * with what must hold afterwards.
 */
#include "eeburn/command_line.h"

#include <gtest/gtest.h>

#include <functional>

using namespace eeburn;

namespace {

struct Parsed {
    int status;
    CommandLine cl;
    std::string out;
};

// Takes the arguments by value because argv needs writable characters that outlive the call.
Parsed parse(std::vector<std::string> args) {
    // The program name goes in before the pointers are collected; a later insertion could move the
    // strings and leave argv dangling.
    args.insert(args.begin(), "eeburn");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p;
    testing::internal::CaptureStdout();
    p.status = parse_command_line(int(argv.size()), argv.data(), p.cl);
    p.out = testing::internal::GetCapturedStdout();
    return p;
}

TEST(CommandLine, SwitchesMatchByTheirOwnRule) {
    const struct {
        std::vector<std::string> args;
        std::function<bool(const EeburnOptions&)> holds;
        const char* what;
    } cases[] = {
        {{"-", "dev"}, [](const EeburnOptions& o) { return o.device == "dev"; }, "a lone - is -device"},
        {{"-i", "a.img"}, [](const EeburnOptions& o) { return o.image == "a.img"; }, "-i is -image"},
        {{"-y"}, [](const EeburnOptions& o) { return o.yes; }, "-y is -yes"},
        {{"-s", "-nofs"}, [](const EeburnOptions& o) { return !o.failsafe && !o.yes; }, "-s does nothing"},
        {{"-pe", "0x50", "-se", "52"},
         [](const EeburnOptions& o) { return o.primary == 0x50 && o.secondary == 0x52 && o.fx3 == 0x6C; },
         "-pe and -se are hexadecimal"},
        {{"-fx3_i2c", "6d", "-pe_i2c", "51", "-se_i2c", "53"},
         [](const EeburnOptions& o) { return o.fx3 == 0x6D && o.primary == 0x51 && o.secondary == 0x53; },
         "the long address switches"},
        {{"-guid", "0x1", "-sysguid", "2", "-bsn", "VT1", "-ndesc", ""},
         [](const EeburnOptions& o) {
             return *o.guid == "0x1" && *o.sysguid == "2" && *o.bsn == "VT1" && o.ndesc->empty();
         },
         "the field texts are kept as given"},
    };
    // Status -1 is the go-on value, so a case fails here if its switches ended the run, and the
    // captured output says why.
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, -1) << c.what << ": " << p.out;
        EXPECT_TRUE(c.holds(p.cl.options)) << c.what;
    }
    // Switch parsing stops at the command word, so the second -d reaches rb as a plain parameter.
    const Parsed p = parse({"-d", "dev", "rb", "-d", "x"});
    EXPECT_EQ(p.cl.command, "rb");
    EXPECT_EQ(p.cl.params, (std::vector<std::string>{"-d", "x"}));
    EXPECT_EQ(parse({"-devicex", "x"}).out, "-E- Invalid switch \"-devicex\" is specified.\n\n");
    EXPECT_EQ(parse({"-pe_i2c"}).out, "-E- Missing parameter after \"-pe_i2c\" switch\n");
    // "-im" is a leading part of -image, yet the message names "-i", the display name in that
    // switch's row.
    EXPECT_EQ(parse({"-im"}).out, "-E- Missing parameter after \"-i\" switch\n");
}

// EXPECT_STREQ treats two null pointers as equal, so an invalid word passes when find_command
// returns null.
TEST(CommandLine, CommandWordsAndAbbreviations) {
    const struct {
        const char* word;
        const char* name;  // null: invalid
    } cases[] = {
        {"b", "burn"}, {"bu", "burn"}, {"burn", "burn"}, {"bb", "bb"},   {"q", "query"}, {"v", "verify"},
        {"rb", "rb"},  {"ri", "ri"},   {"r", nullptr},   {"", nullptr}, {"burnx", nullptr},
    };
    for (const auto& c : cases) {
        const CommandInfo* row = find_command(c.word);
        EXPECT_STREQ(row ? row->name : nullptr, c.name) << '"' << c.word << '"';
    }
}

}  // namespace
