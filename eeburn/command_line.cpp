/*
 * Turns eeburn's argument list into options plus a command word, and answers questions about the
 * commands from one static table. parse_command_line hands the switch rows to the cli kit, which
 * calls back into apply_switch for a matched row; a result other than GO_ON ends the run with that
 * exit status. The command and its parameters are taken only once the switches have passed. The
 * remaining functions find a command's row and hold its inputs and argument count against what was
 * given, so they are of use after parsing.
 */
#include "eeburn/command_line.h"

#include <cstdio>

#include "common/cli_switches.h"
#include "common/last_error.h"
#include "common/message_sink.h"
#include "common/numbers.h"
#include "eeburn/command_handlers.h"
#include "eeburn/messages.h"

namespace eeburn {

namespace {

enum class Action { DEVICE, IMAGE, VERSION, VERSION_REVISION, SILENT, YES, NOFS, GUID, SYSGUID, BSN, NDESC, FX3,
                    PRIMARY, SECONDARY, EXTENDED_HELP, HELP, JSON, LIST_SUPPORTED };

using Switch = cli::Switch<Action>;
using cli::exact;
using cli::first;

// A leading part of the word: a lone "-" already means "-device".
constexpr cli::Match LEADING = cli::leading(1);

// Tested in this order. A missing value names the switch by its row's name,
// or as its row shows it.
const Switch SWITCHES[] = {
    {"-device", LEADING, true, Action::DEVICE},
    {"-image", LEADING, true, Action::IMAGE, "-i"},
    {"-v", exact(), false, Action::VERSION},
    {"-vv", exact(), false, Action::VERSION_REVISION},
    {"-s", exact(), false, Action::SILENT},
    {"-yes", LEADING, false, Action::YES},
    {"-nofs", exact(), false, Action::NOFS},
    {"-guid", exact(), true, Action::GUID},
    {"-sysguid", exact(), true, Action::SYSGUID},
    {"-bsn", exact(), true, Action::BSN},
    {"-ndesc", exact(), true, Action::NDESC},
    {"-fx3_i2c", exact(), true, Action::FX3},
    {"-pe_i2c", exact(), true, Action::PRIMARY},
    {"-pe", exact(), true, Action::PRIMARY, "-pe_i2c"},
    {"-se_i2c", exact(), true, Action::SECONDARY, cli::AS_TYPED},
    {"-se", exact(), true, Action::SECONDARY, cli::AS_TYPED},
    {"-hh", first(3), false, Action::EXTENDED_HELP},
    {"-help", LEADING, false, Action::HELP},
    {"--h", first(3), false, Action::HELP},
    // Additions go last and match whole. Each starts with "--" and not "--h":
    // no form above takes such a word (the leading-part forms need the second
    // character of a word starting with "-d", "-i", "-y" or "-h"), so no
    // switch or abbreviation changes meaning.
    {"--json", exact(), false, Action::JSON},
    {"--list-supported", exact(), false, Action::LIST_SUPPORTED},
};

const cli::SwitchTexts SWITCH_TEXTS = {eeburn_msg::INVALID_SWITCH, eeburn_msg::MISSING_PARAMETER, nullptr};

using cli::INPUT_BOTH;
using cli::INPUT_DEVICE;
using cli::INPUT_IMAGE;

// The flag after the name lets a command be shortened: "b" and "bu" find burn, while bb, rb and ri
// need the whole word, so "r" finds nothing. The number is the most parameters the command takes,
// 4 for rb and 0 for burn. rb has no help text.
const CommandInfo COMMANDS[] = {
    {CMD_BURN, "burn", true, 0, INPUT_BOTH, run_burn, "        b[urn]   - Burn flash\n"},
    {CMD_BB, "bb", false, 0, INPUT_BOTH, run_bb,
     "        bb       - Burn Block - Burns the given image as is. No checks are done.\n"},
    {CMD_QUERY, "query", true, 0, INPUT_IMAGE | INPUT_DEVICE, run_query,
     "        q[uery]  - Query misc. eeprom/FW characteristics\n"},
    {CMD_VERIFY, "verify", true, 0, INPUT_IMAGE | INPUT_DEVICE, run_verify,
     "        v[erify] - Verify entire eeprom\n"},
    {CMD_RB, "rb", false, 4, INPUT_DEVICE, run_rb, nullptr},
    {CMD_RI, "ri", false, 1, INPUT_DEVICE, run_ri, "        ri       - Read the fw image on the flash.\n"},
};

// Keyed by the inputs a command asks for. The rows cover the three combinations used in COMMANDS;
// a command with a new combination needs its own text here.
const cli::InputsText NEEDS_TEXTS[] = {
    {INPUT_BOTH, eeburn_msg::INPUTS_BOTH},
    {INPUT_IMAGE | INPUT_DEVICE, eeburn_msg::INPUTS_EITHER},
    {INPUT_DEVICE, eeburn_msg::INPUTS_DEVICE},
};
// Keyed by what the user gave. Device and image are each present or absent, which makes these four
// states.
const cli::InputsText GIVEN_TEXTS[] = {
    {cli::INPUT_NONE, eeburn_msg::INPUTS_NONE},
    {INPUT_IMAGE, eeburn_msg::INPUTS_IMAGE},
    {INPUT_DEVICE, eeburn_msg::INPUTS_DEVICE},
    {INPUT_BOTH, eeburn_msg::INPUTS_BOTH},
};
const cli::CheckTexts CHECK_TEXTS = {
    eeburn_msg::WRONG_INPUTS, eeburn_msg::WRONG_INPUTS_GIVEN, nullptr, NEEDS_TEXTS, GIVEN_TEXTS,
    eeburn_msg::TOO_MANY_ARGUMENTS, nullptr, nullptr,
};

constexpr int GO_ON = cli::GO_ON;

// Stores one switch in the options and returns GO_ON, or returns the exit status when the run ends
// here: 0 after a version, 1 after help or a bad number. Options set by earlier switches stay set
// in either case.
int apply_switch(const Switch& sw, const cli::Given& given, const cli::Args& args, EeburnOptions& o) {
    // Stays null except for the three I2C address switches, which share the one conversion after
    // the switch statement.
    uint32_t* hex_target = nullptr;
    switch (sw.action) {
    case Action::DEVICE: o.device = given.value; break;
    case Action::IMAGE: o.image = given.value; break;
    case Action::VERSION:
    case Action::VERSION_REVISION:
        printf(eeburn_msg::VERSION, args.program(), eeburn_msg::EEBURN_VERSION);
        if (sw.action == Action::VERSION_REVISION) {
            // The keyword's text without its leading '$'.
            printf(eeburn_msg::VERSION_REVISION, &eeburn_msg::EEBURN_REVISION[1]);
        }
        printf("\n");
        return 0;
    // Accepted without effect, so command lines that carry it still parse.
    case Action::SILENT: break;
    case Action::YES: o.yes = true; break;
    case Action::NOFS: o.failsafe = false; break;
    // These four texts are optionals, so a switch given with an empty value differs from one not
    // given: -ndesc "" leaves ndesc set and empty.
    case Action::GUID: o.guid = given.value; break;
    case Action::SYSGUID: o.sysguid = given.value; break;
    case Action::BSN: o.bsn = given.value; break;
    case Action::NDESC: o.ndesc = given.value; break;
    case Action::FX3: hex_target = &o.fx3; break;
    case Action::PRIMARY: hex_target = &o.primary; break;
    case Action::SECONDARY: hex_target = &o.secondary; break;
    case Action::EXTENDED_HELP:
    case Action::HELP: print_help(sw.action == Action::EXTENDED_HELP); return 1;
    case Action::JSON: o.json = true; break;
    case Action::LIST_SUPPORTED: o.list_supported = true; break;
    }
    // The value is read as hexadecimal with or without the prefix: "0x50" gives 0x50 and "52"
    // gives 0x52, not decimal 52.
    if (hex_target && parse_hex_u32(given.value.c_str(), *hex_target) != NumStatus::OK) {
        error(format_text(eeburn_msg::BAD_HEX_SWITCH, given.typed, given.value.c_str()));
        return 1;
    }
    return GO_ON;
}

}  // namespace

// Leaves out.command untouched unless the result is GO_ON. For "-d dev rb -d x" the switches end
// at rb, so the command is rb and the second -d is one of its parameters.
int parse_command_line(int argc, char** argv, CommandLine& out) {
    cli::Args args(argc, argv);
    std::string said;
    const int status = cli::parse_switches(
        cli::Form::WORDS, args, std::span<const Switch>(SWITCHES), SWITCH_TEXTS, said,
        [&](const Switch& sw, const cli::Given& given, cli::Args& a) {
            return apply_switch(sw, given, a, out.options);
        });
    // The kit hands its message back as text, and error() prints it with eeburn's prefix. The
    // status to return is already known, so the result of error() is not used.
    if (!said.empty()) error(said);
    if (status == GO_ON) out.take_command(args);
    return status;
}

std::string command_summary(std::span<const int> order) {
    return cli::command_summary(std::span<const CommandInfo>(COMMANDS), order);
}

// The pointer leads into the static table, so the caller must not free it; it is null when no row
// matches.
const CommandInfo* find_command(const std::string& word) {
    return cli::find_command(std::span<const CommandInfo>(COMMANDS), word);
}

// An empty text counts as not given, so a device switch with an empty value is the same here as no
// device switch.
unsigned input_state(const EeburnOptions& o) { return cli::input_state(!o.device.empty(), !o.image.empty()); }

bool CheckCommandInputs(const CommandInfo& command, unsigned state) {
    return cli::CheckCommandInputs(command.name, command.inputs, state, CHECK_TEXTS, MessageSink::standard());
}

// The count is of the words after the command: ri accepts one and rb four, and one more than that
// fails.
bool CheckMaxCmdArguments(const CommandInfo& command, int count) {
    return cli::CheckMaxCmdArguments(command.name, command.max_params, count, CHECK_TEXTS, MessageSink::standard());
}

}  // namespace eeburn
