/*
 * Exercises the command-line kit through small tables: the match rules, both forms of command
 * line, command lookup and the two checks. The parse helper turns a word list into an argv, runs
 * parse_switches and records what apply received, so a case compares plain strings. The check
 * tests print into a memory buffer, whose text must be empty exactly when the check passes.
 */
#include <gtest/gtest.h>

#include "common/cli_commands.h"
#include "common/cli_switches.h"

namespace {

// The cases sit at the edges of each rule: one character too few, one too many, and the empty
// word, which leading(0) accepts.
TEST(CliMatch, EachRuleTakesItsOwnWords) {
    const struct {
        cli::Match match;
        const char* name;
        const char* typed;
        bool hit;
    } cases[] = {
        {cli::exact(), "-v", "-v", true},
        {cli::exact(), "-v", "-vv", false},
        {cli::exact(), "-v", "-", false},
        {cli::leading(2), "-device", "-d", true},
        {cli::leading(2), "-device", "-device", true},
        {cli::leading(2), "-device", "-", false},  // shorter than the fewest characters
        {cli::leading(2), "-device", "-devices", false},
        {cli::leading(2), "-device", "-dx", false},
        {cli::leading(1), "-device", "-", true},
        {cli::leading(0), "fw", "", true},
        {cli::first(2), "-use_image_ps", "-ux", true},
        {cli::first(2), "-use_image_ps", "-", false},
        {cli::first(5), "-nofs", "-nofsx", true},
        {cli::first(5), "-nofs", "-nof", false},
        {cli::holding('.'), "", "FW.max_links", true},
        {cli::holding('.'), "", "max_links", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.match(c.name, c.typed), c.hit) << c.name << " / " << c.typed;
}

// The order matters: the expected strings below hold these as numbers, from DEVICE = 0 to ASSIGN =
// 4.
enum class Act { DEVICE, IMAGE, HELP, VALUE, ASSIGN };

const cli::SwitchTexts TEXTS = {"invalid %s\n", "missed %s\n", "unexpected %s\n"};

struct Outcome {
    int status;
    std::string said;
    std::vector<std::string> seen;  // "action:key=value" per applied switch
    std::vector<std::string> rest;  // word form: the command word and its parameters
};

// Takes the words by value because it puts the program name in front of them. The status, message,
// applied switches and leftover words come back together in one Outcome.
template <size_t N>
Outcome parse(cli::Form form, const cli::Switch<Act> (&table)[N], std::vector<std::string> words) {
    // Args starts reading at index 1, so index 0 must be filled.
    words.insert(words.begin(), "tool");
    std::vector<const char*> argv;
    // The pointers lead into the strings of words, which must stay unchanged until the walk and
    // the copying of the leftovers are done.
    for (const std::string& w : words) argv.push_back(w.c_str());
    cli::Args args(int(argv.size()), argv.data());
    Outcome o;
    o.status = cli::parse_switches(form, args, std::span<const cli::Switch<Act>>(table), TEXTS, o.said,
                                   [&](const cli::Switch<Act>& row, const cli::Given& g, cli::Args&) {
                                       o.seen.push_back(std::to_string(int(row.action)) + ":" + g.key + "=" + g.value);
                                       // HELP answers 0 rather than GO_ON, which lets a case show
                                       // that apply's own status ends the walk.
                                       return row.action == Act::HELP ? 0 : cli::GO_ON;
                                   });
    // The walk stops without advancing, so the word it stopped at is still current: the command
    // word, or the switch that failed or ended the run. When every word was used up, rest stays
    // empty.
    if (args.here()) {
        o.rest.push_back(args.current());
        for (const std::string& r : args.rest()) o.rest.push_back(r);
    }
    return o;
}

TEST(CliSwitches, WordForm) {
    const cli::Switch<Act> table[] = {
        {"-device", cli::leading(2), true, Act::DEVICE},
        {"-image", cli::leading(2), true, Act::IMAGE, "-i"},
        {"-se", cli::exact(), true, Act::VALUE, cli::AS_TYPED},
        {"-help", cli::leading(2), false, Act::HELP},
    };
    // "f=g" stays whole because this form does not split at "=". "burn" ends the walk, so the "-d"
    // after it is a parameter and not a second device.
    Outcome o = parse(cli::Form::WORDS, table, {"-d", "dev", "-im", "f=g", "burn", "-d", "x"});
    EXPECT_EQ(o.status, cli::GO_ON);
    EXPECT_EQ(o.seen, (std::vector<std::string>{"0:-d=dev", "1:-im=f=g"}));
    EXPECT_EQ(o.rest, (std::vector<std::string>{"burn", "-d", "x"}));

    const struct {
        std::vector<std::string> words;
        int status;
        std::string said;
    } failures[] = {
        {{"-devi"}, 1, "missed -device\n"},  // the row's name, not what was typed
        {{"-im"}, 1, "missed -i\n"},
        {{"-se"}, 1, "missed -se\n"},
        {{"-x", "-d"}, 1, "invalid -x\n"},
        {{"-d=dev"}, 1, "invalid -d=dev\n"},  // no values after "=" in this form
        {{"-h", "-x"}, 0, ""},                // apply's status ends the walk
    };
    for (const auto& f : failures) {
        o = parse(cli::Form::WORDS, table, f.words);
        EXPECT_EQ(o.status, f.status) << f.words[0];
        EXPECT_EQ(o.said, f.said) << f.words[0];
    }
}

TEST(CliSwitches, KeywordForm) {
    // Rows are tried in order. The key "dev" stops at the dev row, while "dev_t" is longer than
    // that name and goes on to dev_type. The row with the empty name matches by its "." alone.
    const cli::Switch<Act> table[] = {
        {"fw", cli::leading(0), true, Act::VALUE},
        {"dev", cli::leading(0), true, Act::DEVICE},
        {"dev_type", cli::leading(0), true, Act::DEVICE, "-dev"},
        {"help", cli::leading(0), false, Act::HELP},
        {"", cli::holding('.'), true, Act::ASSIGN, cli::AS_TYPED},
    };
    // A lone "-" leaves an empty key, which leading(0) matches to the first row, fw, with the next
    // argument as its value. "-h=x" selects a switch without a value, so the "x" is cleared before
    // apply sees it.
    Outcome o = parse(cli::Form::KEYWORDS, table, {"--fw=a.fw", "-", "b.fw", "-dev_t", "X", "-A.b,1=2", "-h=x"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.seen, (std::vector<std::string>{"3:fw=a.fw", "3:=b.fw", "0:dev_t=X", "4:A.b,1=2", "2:h="}));

    // An invalid switch is shown with its dashes, a missing value by the row's shown name or the
    // bare key. The empty argument has no leading "-", so it counts as unexpected.
    const struct {
        std::vector<std::string> words;
        std::string said;
    } failures[] = {
        {{"-fw"}, "missed -fw\n"},
        {{"-dev_type"}, "missed -dev\n"},
        {{"-G.p"}, "missed G.p\n"},
        {{"--fwx", "a"}, "invalid --fwx\n"},
        {{"fw"}, "unexpected fw\n"},
        {{""}, "unexpected \n"},
    };
    for (const auto& f : failures) {
        o = parse(cli::Form::KEYWORDS, table, f.words);
        EXPECT_EQ(o.status, 1) << f.words[0];
        EXPECT_EQ(o.said, f.said) << f.words[0];
    }
}

using Handler = int (*)();
// "b" and "bu" select burn, but "bb" is no leading part of "burn" and so reaches its own row. The
// handlers are null because these tests only look up and check.
const cli::Command<Handler> COMMANDS[] = {
    {1, "burn", true, 0, cli::INPUT_BOTH, nullptr, "b[urn]\n"},
    {2, "bb", false, 0, cli::INPUT_BOTH, nullptr, "bb\n"},
    {3, "query", true, 0, cli::INPUT_IMAGE | cli::INPUT_DEVICE, nullptr, "q[uery]\n"},
    {4, "wbne", false, cli::NO_LIMIT, cli::INPUT_DEVICE, nullptr, nullptr},
};

TEST(CliCommands, LookupAndSummary) {
    const std::span<const cli::Command<Handler>> table(COMMANDS);
    const struct {
        const char* word;
        int id;  // 0: none
    } cases[] = {{"b", 1}, {"bu", 1}, {"burn", 1}, {"bb", 2}, {"q", 3}, {"burnx", 0}, {"", 0}, {"wbn", 0}};
    for (const auto& c : cases) {
        const cli::Command<Handler>* row = cli::find_command(table, c.word);
        EXPECT_EQ(row ? row->id : 0, c.id) << c.word;
    }
    // Row 4 has no help text and id 9 has no row; both are skipped without a trace in the summary.
    const int order[] = {3, 4, 1, 9};
    EXPECT_EQ(cli::command_summary(table, order), "q[uery]\nb[urn]\n");
}

TEST(CliCommands, ChecksSayWhatIsNeededAndGiven) {
    // The pair IMAGE | DEVICE is looked up as one value, so it needs a row of its own.
    const cli::InputsText needs[] = {{cli::INPUT_BOTH, "both"}, {cli::INPUT_IMAGE | cli::INPUT_DEVICE, "either"}};
    const cli::InputsText given[] = {
        {cli::INPUT_NONE, "none"}, {cli::INPUT_DEVICE, "device"}, {cli::INPUT_BOTH, "both"}};
    const cli::CheckTexts with_end = {"[%s needs %s", ", %s %s]", ".]", needs, given, "[%s %d<%d]", "[?%d]", "[??%d]"};
    cli::CheckTexts without_end = with_end;
    // With this text null, the state INPUT_NONE falls through to but_given and needs its own row
    // in given.
    without_end.nothing_given = nullptr;
    const std::span<const cli::Command<Handler>> table(COMMANDS);

    const struct {
        const cli::CheckTexts* texts;
        int id;
        unsigned state;
        std::string said;
    } cases[] = {
        {&with_end, 1, cli::INPUT_BOTH, ""},
        {&with_end, 1, cli::INPUT_DEVICE, "[burn needs both, device is]"},
        {&with_end, 3, cli::INPUT_BOTH, "[query needs either, both are]"},
        {&with_end, 1, cli::INPUT_NONE, "[burn needs both.]"},
        {&without_end, 1, cli::INPUT_NONE, "[burn needs both, none is]"},
        {&with_end, 7, cli::INPUT_BOTH, "[?7]"},
    };
    for (const auto& c : cases) {
        char buffer[256] = {};
        FILE* f = fmemopen(buffer, sizeof buffer, "w");
        MessageSink sink(f);
        EXPECT_EQ(cli::CheckCommandInputs(table, c.id, c.state, *c.texts, sink), c.said.empty());
        // Closing flushes the stream, so the buffer must be read only after this.
        fclose(f);
        EXPECT_EQ(std::string(buffer), c.said) << c.id << "/" << c.state;
    }
    EXPECT_EQ(cli::input_state(true, true), cli::INPUT_BOTH);
    EXPECT_EQ(cli::input_state(true, false), cli::INPUT_DEVICE);
    EXPECT_EQ(cli::input_state(false, true), cli::INPUT_IMAGE);
    EXPECT_EQ(cli::input_state(false, false), cli::INPUT_NONE);

    const struct {
        int id;
        int count;
        std::string said;
    } counts[] = {{1, 0, ""}, {1, 1, "[burn 0<1]"}, {4, 1000, ""}, {8, 0, "[??8]"}};
    for (const auto& c : counts) {
        char buffer[256] = {};
        FILE* f = fmemopen(buffer, sizeof buffer, "w");
        MessageSink sink(f);
        EXPECT_EQ(cli::CheckMaxCmdArguments(table, c.id, c.count, with_end, sink), c.said.empty());
        fclose(f);
        EXPECT_EQ(std::string(buffer), c.said) << c.id;
    }
}

}  // namespace
