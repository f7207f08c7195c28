#include "fwburn/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/board_serial.h"
#include "common/numbers.h"
#include "fwburn/help_text.h"
#include "fwburn/messages.h"
#include "fwburn/settings.h"

namespace {

// ---- Switches ----

enum class Match {
    EXACT,   // the whole argument equals the word
    PREFIX,  // the argument is a leading part of the word, at least "-x"
    FIRST,   // the argument's first `length` characters equal the word's
};

enum class Action {
    DUAL_IMAGE, CLEAR_SEMAPHORE, DEVICE, VERSION, VERSION_REVISION, UNLOCK, NOERASE, NOBURN, CRC, BYTEWRITE,
    VSD, PSID, BSN, IMAGE, GUID, GUIDS, SILENT, USE_IMAGE_PS, NOFS, SKIP_IS, YES, BYTE_MODE, EXTENDED_HELP, HELP,
    JSON,
};

struct Switch {
    const char* word;
    Match match;
    size_t length;     // for Match::FIRST
    bool takes_param;
    Action action;
};

// Matched in this order; the order decides between overlapping forms (-unlock
// before -u, -device before nothing else starting with -d).
const Switch SWITCHES[] = {
    {"-dual_image", Match::EXACT, 0, false, Action::DUAL_IMAGE},
    {"-clear_semaphore", Match::EXACT, 0, false, Action::CLEAR_SEMAPHORE},
    {"-device", Match::PREFIX, 0, true, Action::DEVICE},
    {"-v", Match::EXACT, 0, false, Action::VERSION},
    {"-vv", Match::EXACT, 0, false, Action::VERSION_REVISION},
    {"-unlock", Match::EXACT, 0, false, Action::UNLOCK},
    {"-noerase", Match::EXACT, 0, false, Action::NOERASE},
    {"-noburn", Match::EXACT, 0, false, Action::NOBURN},
    {"-crc", Match::EXACT, 0, false, Action::CRC},
    {"-bytewrite", Match::EXACT, 0, false, Action::BYTEWRITE},
    {"-vsd", Match::EXACT, 0, true, Action::VSD},
    {"-vsd1", Match::EXACT, 0, true, Action::VSD},
    {"-psid", Match::EXACT, 0, true, Action::PSID},
    {"-vsd2", Match::EXACT, 0, true, Action::PSID},
    {"-bsn", Match::EXACT, 0, true, Action::BSN},
    {"-image", Match::PREFIX, 0, true, Action::IMAGE},
    {"-guid", Match::EXACT, 0, true, Action::GUID},
    {"-guids", Match::EXACT, 0, true, Action::GUIDS},
    {"-silent", Match::PREFIX, 0, false, Action::SILENT},
    {"-use_image_ps", Match::FIRST, 2, false, Action::USE_IMAGE_PS},
    {"-nofs", Match::FIRST, 5, false, Action::NOFS},
    {"-skip_is", Match::EXACT, 0, false, Action::SKIP_IS},
    {"-yes", Match::PREFIX, 0, false, Action::YES},
    {"-byte_mode", Match::EXACT, 0, false, Action::BYTE_MODE},
    {"-hh", Match::FIRST, 3, false, Action::EXTENDED_HELP},
    {"--hh", Match::FIRST, 4, false, Action::EXTENDED_HELP},
    {"-help", Match::PREFIX, 0, false, Action::HELP},
    {"--h", Match::FIRST, 3, false, Action::HELP},
    // Additions go last and match whole: a word that none of the forms above
    // takes (none reaches "--j"), so no switch or abbreviation changes meaning.
    {"--json", Match::EXACT, 0, false, Action::JSON},
};

bool matches(const Switch& sw, const char* arg) {
    switch (sw.match) {
    case Match::EXACT: return strcmp(arg, sw.word) == 0;
    case Match::PREFIX: {
        const size_t n = strlen(arg);
        return n >= 2 && n <= strlen(sw.word) && strncmp(arg, sw.word, n) == 0;
    }
    case Match::FIRST: return strncmp(arg, sw.word, sw.length) == 0;
    }
    return false;
}

const Switch* find_switch(const char* arg) {
    for (const Switch& sw : SWITCHES)
        if (matches(sw, arg)) return &sw;
    return nullptr;
}

void print_version(const char* program, bool with_revision) {
    printf(fwburn_msg::VERSION, program, fwburn_msg::FWBURN_VERSION);
    if (with_revision) printf(fwburn_msg::VERSION_REVISION, fwburn_msg::FWBURN_REVISION);
    printf("\n");
}

void set_guids(BurnOptions& o, const uint64_t guids[GUID_COUNT]) {
    for (int i = 0; i < GUID_COUNT; ++i) o.guids[i] = guids[i];
    o.guids_given = true;
}

constexpr int CONTINUE = -1;

// Applies one switch; argv[i] is the switch, i moves past what it consumed.
int apply_switch(const Switch& sw, int argc, char** argv, int& i, BurnOptions& o) {
    Settings& s = settings();
    if (sw.takes_param && i + 1 >= argc) {
        printf(fwburn_msg::MISSED_PARAMETER, sw.word);
        return 1;
    }
    const char* param = sw.takes_param ? argv[++i] : nullptr;
    switch (sw.action) {
    case Action::DUAL_IMAGE: o.single_image = false; break;
    case Action::CLEAR_SEMAPHORE: o.clear_semaphore = true; break;
    case Action::DEVICE: o.device = param; break;
    case Action::VERSION: print_version(argv[0], false); return 0;
    case Action::VERSION_REVISION: print_version(argv[0], true); return 0;
    case Action::UNLOCK: s.unlock_bypass = true; break;
    case Action::NOERASE: s.no_erase = true; break;
    case Action::NOBURN: s.no_burn = true; break;
    case Action::CRC: s.print_crc = true; break;
    case Action::BYTEWRITE:
        // The flash kind takes its programming mode when the device is opened.
        if (!o.device.empty()) {
            printf(fwburn_msg::BYTEWRITE_ORDER);
            return 1;
        }
        s.byte_write = true;
        break;
    case Action::VSD:
        o.vsd = param;
        o.vsd_given = true;
        break;
    case Action::PSID:
        o.psid = param;
        o.psid_given = true;
        break;
    case Action::BSN: {
        uint64_t guids[GUID_COUNT];
        if (!parse_bsn(param, guids)) return 1;
        set_guids(o, guids);
        break;
    }
    case Action::IMAGE: o.image = param; break;
    case Action::GUID: {
        uint64_t guid;
        if (!parse_guid(param, guid)) return 1;
        const uint64_t guids[GUID_COUNT] = {guid, guid + 1, guid + 2, guid + 3};
        set_guids(o, guids);
        break;
    }
    case Action::GUIDS: {
        // Each GUID must be followed by another argument: three more GUIDs, then the command.
        uint64_t guids[GUID_COUNT];
        for (int g = 0; g < GUID_COUNT; ++g) {
            if (!parse_guid(argv[i], guids[g])) return 1;
            if (i + 1 >= argc) {
                printf(fwburn_msg::FOUR_GUIDS);
                return 1;
            }
            if (g + 1 < GUID_COUNT) ++i;
        }
        set_guids(o, guids);
        break;
    }
    case Action::SILENT: o.silent = true; break;
    case Action::USE_IMAGE_PS: o.use_image_ps = true; break;
    case Action::NOFS: o.failsafe = false; break;
    case Action::SKIP_IS: o.skip_is = true; break;
    case Action::YES: s.assume_yes = true; break;
    case Action::BYTE_MODE: s.byte_mode = true; break;
    case Action::EXTENDED_HELP:
        print_usage();
        print_extended_help();
        return 1;
    case Action::HELP: print_usage(); return 1;
    case Action::JSON: o.json = true; break;
    }
    return CONTINUE;
}

// ---- Commands ----

// Names a set of input states: a command's needs or the state the user gave.
const char* inputs_text(unsigned inputs) {
    switch (inputs) {
    case INPUT_NONE: return "neither a device nor an image file";
    case INPUT_IMAGE: return "an image file";
    case INPUT_DEVICE: return "a device";
    case INPUT_IMAGE | INPUT_DEVICE: return "either an image file or a device";
    case INPUT_BOTH: return "both an image file and a device";
    }
    return "";
}

// ---- Board serial numbers ----

bool all_digits(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!isdigit(static_cast<unsigned char>(p[i]))) return false;
    return true;
}

// Checks "vtxxxxx[-]r[xx]ddmmyy-nnn[-cc]" (already lower case); yields the
// shift k of the fixed field positions and whether cc is present.
bool check_bsn_format(const std::string& bsn, size_t& k, bool& has_cc) {
    const char* p = bsn.c_str();
    if (strncmp(p, "vt", 2) != 0 || !all_digits(p + 2, 5)) return false;
    p += 7;
    k = 0;
    if (*p == '-') {
        k += 1;
        ++p;
    }
    if (*p < 'a' || *p > 'z') return false;
    ++p;
    size_t digits = 0;
    while (isdigit(static_cast<unsigned char>(p[digits]))) ++digits;
    if (digits != 6 && digits != 8) return false;
    if (digits == 8) k += 2;
    p += digits;
    if (*p != '-' || !all_digits(p + 1, 3)) return false;
    p += 4;
    if (*p == '\0') {
        has_cc = false;
        return true;
    }
    has_cc = true;
    return *p == '-' && all_digits(p + 1, 2);
}

unsigned bsn_field(const std::string& bsn, size_t at, size_t width) {
    unsigned v = 0;
    for (size_t i = 0; i < width; ++i) v = v * 10 + unsigned(bsn[at + i] - '0');
    return v;
}

// The burner's GUIDs of a board serial number.
constexpr uint32_t BSN_COMPANY_ID = 0x0002C9;
constexpr uint32_t BSN_GUID_TYPE = 0x01;

}  // namespace

int parse_command_line(int argc, char** argv, CommandLine& out) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            out.command = arg;
            out.has_command = true;
            out.params.assign(argv + i + 1, argv + argc);
            break;
        }
        const Switch* sw = find_switch(arg);
        if (!sw) {
            printf(fwburn_msg::INVALID_SWITCH, arg);
            return 1;
        }
        const int status = apply_switch(*sw, argc, argv, i, out.options);
        if (status != CONTINUE) return status;
    }
    return CONTINUE;
}

unsigned input_state(const BurnOptions& options) {
    const bool device = !options.device.empty();
    const bool image = !options.image.empty();
    if (device && image) return INPUT_BOTH;
    if (device) return INPUT_DEVICE;
    if (image) return INPUT_IMAGE;
    return INPUT_NONE;
}

bool CheckCommandInputs(int id, unsigned state) {
    const CommandInfo* row = find_command(id);
    if (!row) {
        printf(fwburn_msg::UNKNOWN_INPUTS_ID, id);
        return false;
    }
    if (row->needs & state) return true;
    printf(fwburn_msg::REQUIRES, row->name, inputs_text(row->needs));
    if (state == INPUT_NONE)
        printf(fwburn_msg::REQUIRES_END);
    else
        printf(fwburn_msg::REQUIRES_BUT, inputs_text(state), state == INPUT_BOTH ? "are" : "is");
    return false;
}

bool CheckMaxCmdArguments(int id, int count) {
    const CommandInfo* row = find_command(id);
    if (!row) {
        printf(fwburn_msg::UNKNOWN_ARGS_ID, id);
        return false;
    }
    if (row->max_params < 0 || count <= row->max_params) return true;
    printf(fwburn_msg::TOO_MANY_ARGS, row->name, row->max_params, count);
    return false;
}

bool parse_guid(const char* text, uint64_t& guid) {
    // An empty text would read as GUID 0: a board burnt with it loses its identity.
    switch (*text ? parse_hex_u64(text, guid) : NumStatus::INVALID) {
    case NumStatus::OK: return true;
    case NumStatus::INVALID: printf(fwburn_msg::INVALID_GUID, text, ""); return false;
    case NumStatus::OUT_OF_RANGE: printf(fwburn_msg::INVALID_GUID, text, strerror(ERANGE)); return false;
    }
    return false;
}

bool parse_bsn(const char* text, uint64_t guids[GUID_COUNT]) {
    std::string bsn = text;
    for (char& c : bsn) c = char(tolower(static_cast<unsigned char>(c)));
    size_t k = 0;
    bool has_cc = false;
    if (!check_bsn_format(bsn, k, has_cc)) {
        printf(fwburn_msg::INVALID_BSN);
        return false;
    }
    struct Field {
        const char* name;
        unsigned value;
        unsigned max;
    };
    const Field fields[] = {
        {"Day (dd)", bsn_field(bsn, 8 + k, 2), 31},
        {"Months (mm)", bsn_field(bsn, 10 + k, 2), 12},
        {"Year (yy)", bsn_field(bsn, 12 + k, 2), 99},
        {"Number (num)", bsn_field(bsn, 15 + k, 3), 999},
        {"Chip number (cc)", has_cc ? bsn_field(bsn, 19 + k, 2) : 1, 14},
    };
    for (const Field& f : fields) {
        const std::string reason = f.value > f.max ? format_text(fwburn_msg::BSN_OVER_MAX, f.name, f.max)
                                   : f.value == 0  ? format_text(fwburn_msg::BSN_ZERO, f.name)
                                                   : std::string();
        if (!reason.empty()) {
            printf(fwburn_msg::BSN_RANGE, reason.c_str());
            return false;
        }
    }
    const BoardSerial serial{fields[0].value, fields[1].value, fields[2].value, fields[3].value, fields[4].value};
    const uint64_t base = board_serial_guid(BSN_COMPANY_ID, BSN_GUID_TYPE, serial);
    for (int g = 0; g < GUID_COUNT; ++g) guids[g] = base + uint64_t(g);
    return true;
}
