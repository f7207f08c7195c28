#include "eeburn/command_line.h"

#include <cstdio>
#include <cstring>

#include "common/last_error.h"
#include "common/numbers.h"
#include "eeburn/messages.h"

namespace {

enum class Match { EXACT, PREFIX, FIRST3 };

enum class Action { DEVICE, IMAGE, VERSION, VERSION_REVISION, SILENT, YES, NOFS, GUID, SYSGUID, BSN, NDESC, FX3,
                    PRIMARY, SECONDARY, EXTENDED_HELP, HELP, JSON, LIST_SUPPORTED };

struct Switch {
    const char* word;
    Match match;
    Action action;
    bool takes_param;
    const char* missing_name;  // named when its parameter is missing; null: as typed
};

// Tested in this order.
const Switch SWITCHES[] = {
    {"-device", Match::PREFIX, Action::DEVICE, true, "-device"},
    {"-image", Match::PREFIX, Action::IMAGE, true, "-i"},
    {"-v", Match::EXACT, Action::VERSION, false, nullptr},
    {"-vv", Match::EXACT, Action::VERSION_REVISION, false, nullptr},
    {"-s", Match::EXACT, Action::SILENT, false, nullptr},
    {"-yes", Match::PREFIX, Action::YES, false, nullptr},
    {"-nofs", Match::EXACT, Action::NOFS, false, nullptr},
    {"-guid", Match::EXACT, Action::GUID, true, "-guid"},
    {"-sysguid", Match::EXACT, Action::SYSGUID, true, "-sysguid"},
    {"-bsn", Match::EXACT, Action::BSN, true, "-bsn"},
    {"-ndesc", Match::EXACT, Action::NDESC, true, "-ndesc"},
    {"-fx3_i2c", Match::EXACT, Action::FX3, true, "-fx3_i2c"},
    {"-pe_i2c", Match::EXACT, Action::PRIMARY, true, "-pe_i2c"},
    {"-pe", Match::EXACT, Action::PRIMARY, true, "-pe_i2c"},
    {"-se_i2c", Match::EXACT, Action::SECONDARY, true, nullptr},
    {"-se", Match::EXACT, Action::SECONDARY, true, nullptr},
    {"-hh", Match::FIRST3, Action::EXTENDED_HELP, false, nullptr},
    {"-help", Match::PREFIX, Action::HELP, false, nullptr},
    {"--h", Match::FIRST3, Action::HELP, false, nullptr},
    // Additions go last and match whole. Each starts with "--" and not "--h":
    // no form above takes such a word (the leading-part forms need the second
    // character of a word starting with "-d", "-i", "-y" or "-h"), so no
    // switch or abbreviation changes meaning.
    {"--json", Match::EXACT, Action::JSON, false, nullptr},
    {"--list-supported", Match::EXACT, Action::LIST_SUPPORTED, false, nullptr},
};

const EeburnCommandInfo COMMANDS[] = {
    {CMD_BURN, "burn", true, 0, INPUT_BOTH},
    {CMD_BB, "bb", false, 0, INPUT_BOTH},
    {CMD_QUERY, "query", true, 0, INPUT_IMAGE | INPUT_DEVICE},
    {CMD_VERIFY, "verify", true, 0, INPUT_IMAGE | INPUT_DEVICE},
    {CMD_RB, "rb", false, 4, INPUT_DEVICE},
    {CMD_RI, "ri", false, 1, INPUT_DEVICE},
};

bool leading_part(const std::string& arg, const char* word) {
    return !arg.empty() && arg.size() <= strlen(word) && strncmp(arg.c_str(), word, arg.size()) == 0;
}

bool matches(const Switch& sw, const char* arg) {
    switch (sw.match) {
    case Match::EXACT: return strcmp(arg, sw.word) == 0;
    case Match::PREFIX: return leading_part(arg, sw.word);
    case Match::FIRST3: return strncmp(arg, sw.word, 3) == 0;
    }
    return false;
}

void error(const std::string& text) { printf(eeburn_msg::ERROR_LINE, text.c_str()); }

constexpr int GO_ON = -1;

}  // namespace

int parse_command_line(int argc, char** argv, EeburnCommandLine& out) {
    EeburnOptions& o = out.options;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* arg = argv[i];
        const Switch* sw = nullptr;
        for (const Switch& s : SWITCHES)
            if (matches(s, arg)) {
                sw = &s;
                break;
            }
        if (!sw) {
            error(format_text(eeburn_msg::INVALID_SWITCH, arg));
            return 1;
        }
        if (sw->takes_param && i + 1 >= argc) {
            error(format_text(eeburn_msg::MISSING_PARAMETER, sw->missing_name ? sw->missing_name : arg));
            return 1;
        }
        const char* param = sw->takes_param ? argv[++i] : nullptr;
        uint32_t* hex_target = nullptr;
        switch (sw->action) {
        case Action::DEVICE: o.device = param; break;
        case Action::IMAGE: o.image = param; break;
        case Action::VERSION:
        case Action::VERSION_REVISION:
            printf(eeburn_msg::VERSION, argv[0], eeburn_msg::EEBURN_VERSION);
            if (sw->action == Action::VERSION_REVISION) {
                // The keyword's text without its leading '$'.
                printf(eeburn_msg::VERSION_REVISION, &eeburn_msg::EEBURN_REVISION[1]);
            }
            printf("\n");
            return 0;
        case Action::SILENT: break;
        case Action::YES: o.yes = true; break;
        case Action::NOFS: o.failsafe = false; break;
        case Action::GUID: o.guid = param; break;
        case Action::SYSGUID: o.sysguid = param; break;
        case Action::BSN: o.bsn = param; break;
        case Action::NDESC: o.ndesc = param; break;
        case Action::FX3: hex_target = &o.fx3; break;
        case Action::PRIMARY: hex_target = &o.primary; break;
        case Action::SECONDARY: hex_target = &o.secondary; break;
        case Action::EXTENDED_HELP:
        case Action::HELP: print_help(sw->action == Action::EXTENDED_HELP); return 1;
        case Action::JSON: o.json = true; break;
        case Action::LIST_SUPPORTED: o.list_supported = true; break;
        }
        if (hex_target && parse_hex_u32(param, *hex_target) != NumStatus::OK) {
            error(format_text(eeburn_msg::BAD_HEX_SWITCH, arg, param));
            return 1;
        }
    }
    if (i < argc) {
        out.has_command = true;
        out.command = argv[i];
        out.params.assign(argv + i + 1, argv + argc);
    }
    return GO_ON;
}

const EeburnCommandInfo* find_command(const std::string& word) {
    for (const EeburnCommandInfo& c : COMMANDS)
        if (c.abbreviation ? leading_part(word, c.name) : word == c.name) return &c;
    return nullptr;
}

unsigned input_state(const EeburnOptions& o) {
    if (!o.device.empty() && !o.image.empty()) return INPUT_BOTH;
    if (!o.device.empty()) return INPUT_DEVICE;
    if (!o.image.empty()) return INPUT_IMAGE;
    return INPUT_NONE;
}

bool CheckCommandInputs(const EeburnCommandInfo& command, unsigned state) {
    if (command.inputs & state) return true;
    const char* required = command.inputs == INPUT_BOTH     ? eeburn_msg::INPUTS_BOTH
                           : command.inputs == INPUT_DEVICE ? eeburn_msg::INPUTS_DEVICE
                                                            : eeburn_msg::INPUTS_EITHER;
    const char* given = state == INPUT_NONE     ? eeburn_msg::INPUTS_NONE
                        : state == INPUT_IMAGE  ? eeburn_msg::INPUTS_IMAGE
                        : state == INPUT_DEVICE ? eeburn_msg::INPUTS_DEVICE
                                                : eeburn_msg::INPUTS_BOTH;
    printf(eeburn_msg::WRONG_INPUTS, command.name, required, given, state == INPUT_BOTH ? "are" : "is");
    return false;
}

bool CheckMaxCmdArguments(const EeburnCommandInfo& command, int count) {
    if (count <= command.max_params) return true;
    printf(eeburn_msg::TOO_MANY_ARGUMENTS, command.name, command.max_params, count);
    return false;
}
