/*
 * Turns argv into BurnOptions plus a command, and checks that command against the command table.
 * parse_command_line has cli::parse_switches match words against SWITCHES and passes each match to
 * apply_switch, which either changes the options or ends the run with an exit status. GUIDs reach
 * the options only as a complete set of four, whichever switch supplied them. The input and
 * argument checks work on the command's id, so they come after a parse that returned CONTINUE.
 */
#include "fwburn/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/board_serial.h"
#include "common/cli_switches.h"
#include "common/message_sink.h"
#include "common/numbers.h"
#include "fwburn/help_text.h"
#include "fwburn/messages.h"

namespace fwburn {

namespace {

// ---- Switches ----

enum class Action {
    // One value stands for an effect, not a spelling: -vsd and -vsd1 share VSD, -psid and -vsd2
    // share PSID, -hh and --hh share EXTENDED_HELP.
    DUAL_IMAGE, CLEAR_SEMAPHORE, DEVICE, VERSION, VERSION_REVISION, UNLOCK, NOERASE, NOBURN, CRC, BYTEWRITE,
    VSD, PSID, BSN, IMAGE, GUID, GUIDS, SILENT, USE_IMAGE_PS, NOFS, SKIP_IS, YES, BYTE_MODE, EXTENDED_HELP, HELP,
    JSON, LIST_SUPPORTED,
};

using Switch = cli::Switch<Action>;
using cli::exact;
using cli::first;

// A leading part of the word, at least "-x".
constexpr cli::Match LEADING = cli::leading(2);

// Matched in this order; the order decides between overlapping forms (-unlock
// before -u, -device before nothing else starting with -d).
const Switch SWITCHES[] = {
    {"-dual_image", exact(), false, Action::DUAL_IMAGE},
    {"-clear_semaphore", exact(), false, Action::CLEAR_SEMAPHORE},
    {"-device", LEADING, true, Action::DEVICE},
    {"-v", exact(), false, Action::VERSION},
    {"-vv", exact(), false, Action::VERSION_REVISION},
    {"-unlock", exact(), false, Action::UNLOCK},
    {"-noerase", exact(), false, Action::NOERASE},
    {"-noburn", exact(), false, Action::NOBURN},
    {"-crc", exact(), false, Action::CRC},
    {"-bytewrite", exact(), false, Action::BYTEWRITE},
    {"-vsd", exact(), true, Action::VSD},
    {"-vsd1", exact(), true, Action::VSD},
    {"-psid", exact(), true, Action::PSID},
    {"-vsd2", exact(), true, Action::PSID},
    {"-bsn", exact(), true, Action::BSN},
    {"-image", LEADING, true, Action::IMAGE},
    {"-guid", exact(), true, Action::GUID},
    {"-guids", exact(), true, Action::GUIDS},
    {"-silent", LEADING, false, Action::SILENT},
    {"-use_image_ps", first(2), false, Action::USE_IMAGE_PS},
    {"-nofs", first(5), false, Action::NOFS},
    {"-skip_is", exact(), false, Action::SKIP_IS},
    {"-yes", LEADING, false, Action::YES},
    {"-byte_mode", exact(), false, Action::BYTE_MODE},
    {"-hh", first(3), false, Action::EXTENDED_HELP},
    {"--hh", first(4), false, Action::EXTENDED_HELP},
    {"-help", LEADING, false, Action::HELP},
    {"--h", first(3), false, Action::HELP},
    // Additions go last and match whole: words that none of the forms above
    // takes (only "--h" and "--hh" begin with "--", and neither reaches "--j"
    // or "--l"), so no switch or abbreviation changes meaning.
    {"--json", exact(), false, Action::JSON},
    {"--list-supported", exact(), false, Action::LIST_SUPPORTED},
};

const cli::SwitchTexts SWITCH_TEXTS = {fwburn_msg::INVALID_SWITCH, fwburn_msg::MISSED_PARAMETER, nullptr};

// The newline is printed last so that the optional revision can follow the version text.
void print_version(const char* program, bool with_revision) {
    printf(fwburn_msg::VERSION, program, fwburn_msg::FWBURN_VERSION);
    if (with_revision) printf(fwburn_msg::VERSION_REVISION, fwburn_msg::FWBURN_REVISION);
    printf("\n");
}

// Replaces all four GUIDs at once, so the last of -guid, -guids and -bsn on the command line wins.
// The flag is what tells given GUIDs from the zeros that BurnOptions starts with.
void set_guids(BurnOptions& o, const uint64_t guids[GUID_COUNT]) {
    for (int i = 0; i < GUID_COUNT; ++i) o.guids[i] = guids[i];
    o.guids_given = true;
}

// Must stay distinct from 0 and 1, the exit statuses with which apply_switch ends the run.
constexpr int CONTINUE = cli::GO_ON;

// Applies one switch; the arguments stand at its value, or at the switch
// itself when it takes none, and move past whatever else it consumes.
int apply_switch(const Switch& sw, const cli::Given& given, cli::Args& args, BurnOptions& o) {
    const char* param = given.value.c_str();
    switch (sw.action) {
    case Action::DUAL_IMAGE: o.single_image = false; break;
    case Action::CLEAR_SEMAPHORE: o.clear_semaphore = true; break;
    case Action::DEVICE: o.device = given.value; break;
    // Asking for the version ends the run with status 0, whereas the help cases below return 1.
    case Action::VERSION: print_version(args.program(), false); return 0;
    case Action::VERSION_REVISION: print_version(args.program(), true); return 0;
    case Action::UNLOCK: o.unlock_bypass = true; break;
    case Action::NOERASE: o.no_erase = true; break;
    case Action::NOBURN: o.no_burn = true; break;
    case Action::CRC: o.print_crc = true; break;
    case Action::BYTEWRITE:
        // The flash kind takes its programming mode when the device is opened.
        if (!o.device.empty()) {
            // Order matters here: "-bytewrite -device X" passes, while "-device X -bytewrite"
            // stops with status 1.
            printf(fwburn_msg::BYTEWRITE_ORDER);
            return 1;
        }
        o.byte_write = true;
        break;
    case Action::VSD:
        o.vsd = given.value;
        o.vsd_given = true;
        break;
    case Action::PSID:
        o.psid = given.value;
        o.psid_given = true;
        break;
    case Action::BSN: {
        // Parsed into a local first, so a rejected serial number leaves the options as they were.
        uint64_t guids[GUID_COUNT];
        if (!parse_bsn(param, guids)) return 1;
        set_guids(o, guids);
        break;
    }
    case Action::IMAGE: o.image = given.value; break;
    case Action::GUID: {
        uint64_t guid;
        if (!parse_guid(param, guid)) return 1;
        // One GUID stands for four consecutive ones: 0x10 gives 0x10, 0x11, 0x12 and 0x13.
        const uint64_t guids[GUID_COUNT] = {guid, guid + 1, guid + 2, guid + 3};
        set_guids(o, guids);
        break;
    }
    case Action::GUIDS: {
        // Each GUID must be followed by another argument: three more GUIDs, then the command.
        uint64_t guids[GUID_COUNT];
        // Reads from args rather than param because this switch spans several words. The arguments
        // advance after the first three GUIDs and stay on the fourth, which is where a switch with
        // a single value would leave them. With "-guids A B" and nothing more, B parses but has no
        // successor, so FOUR_GUIDS is printed.
        for (int g = 0; g < GUID_COUNT; ++g) {
            if (!parse_guid(args.current(), guids[g])) return 1;
            if (!args.has_next()) {
                printf(fwburn_msg::FOUR_GUIDS);
                return 1;
            }
            if (g + 1 < GUID_COUNT) args.next();
        }
        set_guids(o, guids);
        break;
    }
    case Action::SILENT: o.silent = true; break;
    case Action::USE_IMAGE_PS: o.use_image_ps = true; break;
    case Action::NOFS: o.failsafe = false; break;
    case Action::SKIP_IS: o.skip_is = true; break;
    case Action::YES: o.assume_yes = true; break;
    case Action::BYTE_MODE: o.byte_mode = true; break;
    case Action::EXTENDED_HELP:
        print_usage();
        print_extended_help();
        return 1;
    case Action::HELP: print_usage(); return 1;
    case Action::JSON: o.json = true; break;
    case Action::LIST_SUPPORTED: o.list_supported = true; break;
    }
    return CONTINUE;
}

// ---- Commands ----

// Names a set of input states: a command's needs or the state the user gave.
const cli::InputsText INPUTS_TEXTS[] = {
    {cli::INPUT_NONE, "neither a device nor an image file"},
    {cli::INPUT_IMAGE, "an image file"},
    {cli::INPUT_DEVICE, "a device"},
    {cli::INPUT_IMAGE | cli::INPUT_DEVICE, "either an image file or a device"},
    {cli::INPUT_BOTH, "both an image file and a device"},
};

const cli::CheckTexts CHECK_TEXTS = {
    fwburn_msg::REQUIRES,      fwburn_msg::REQUIRES_BUT,      fwburn_msg::REQUIRES_END,
    INPUTS_TEXTS,              INPUTS_TEXTS,                  fwburn_msg::TOO_MANY_ARGS,
    fwburn_msg::UNKNOWN_INPUTS_ID, fwburn_msg::UNKNOWN_ARGS_ID,
};

// ---- Board serial numbers ----

bool all_digits(const char* p, size_t n) {
    // A terminating NUL is not a digit, so the loop stops there when the text is shorter than n.
    // The cast is needed because isdigit is undefined for negative char values other than EOF.
    for (size_t i = 0; i < n; ++i)
        if (!isdigit(static_cast<unsigned char>(p[i]))) return false;
    return true;
}

// Checks "vtxxxxx[-]r[xx]ddmmyy-nnn[-cc]" (already lower case); yields the
// shift k of the fixed field positions and whether cc is present.
bool check_bsn_format(const std::string& bsn, size_t& k, bool& has_cc) {
    const char* p = bsn.c_str();
    // The prefix test comes first: once "vt" has matched, p + 2 is at worst the terminator.
    if (strncmp(p, "vt", 2) != 0 || !all_digits(p + 2, 5)) return false;
    p += 7;
    // k counts the optional characters ahead of the date: 1 for the dash, 2 for xx, so it ranges
    // from 0 to 3. In "vt12345a010203-001" it is 0 and the day starts at index 8; in
    // "vt12345-a07010203-001" it is 3 and the day starts at 11.
    k = 0;
    if (*p == '-') {
        k += 1;
        ++p;
    }
    // Any letter from a to z is accepted in this place, not just r.
    if (*p < 'a' || *p > 'z') return false;
    ++p;
    size_t digits = 0;
    while (isdigit(static_cast<unsigned char>(p[digits]))) ++digits;
    // Six digits are ddmmyy alone and eight are xxddmmyy; a run of any other length can't be split
    // into these fields.
    if (digits != 6 && digits != 8) return false;
    if (digits == 8) k += 2;
    p += digits;
    if (*p != '-' || !all_digits(p + 1, 3)) return false;
    // Steps over the dash and the three digits just checked, to the end of the text or the dash
    // before cc.
    p += 4;
    if (*p == '\0') {
        has_cc = false;
        return true;
    }
    // Set before the last test, so has_cc means something only when the function returns true.
    has_cc = true;
    return *p == '-' && all_digits(p + 1, 2);
}

// Does no checking of its own: check_bsn_format must have accepted the text first, or the
// characters may not be digits. Leading zeros are harmless, as "07" gives 7.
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
    cli::Args args(argc, argv);
    std::string said;
    const int status = cli::parse_switches(
        cli::Form::WORDS, args, std::span<const Switch>(SWITCHES), SWITCH_TEXTS, said,
        [&](const Switch& sw, const cli::Given& given, cli::Args& a) {
            return apply_switch(sw, given, a, out.options);
        });
    // Comes before the status test so that the collected text is shown whether the run goes on or
    // ends. Messages from apply_switch have already gone to stdout by then.
    fputs(said.c_str(), stdout);
    // The command is split off only when the run goes on; after any other status, out holds no
    // newly taken command.
    if (status == CONTINUE) out.take_command(args);
    return status;
}

// An empty name counts as not given, so -image with an empty text is the same as no -image.
unsigned input_state(const BurnOptions& options) {
    return cli::input_state(!options.device.empty(), !options.image.empty());
}

// Expects the bit set that input_state returns, and reports through the standard MessageSink
// rather than printf.
bool CheckCommandInputs(int id, unsigned state) {
    return cli::CheckCommandInputs(command_table(), id, state, CHECK_TEXTS, MessageSink::standard());
}

bool CheckMaxCmdArguments(int id, int count) {
    return cli::CheckMaxCmdArguments(command_table(), id, count, CHECK_TEXTS, MessageSink::standard());
}

// Both failures use the same message; an out-of-range number adds the system's ERANGE text where a
// syntax error adds nothing.
bool parse_guid(const char* text, uint64_t& guid) {
    // An empty text would read as GUID 0: a board burnt with it loses its identity.
    switch (*text ? parse_hex_u64(text, guid) : NumStatus::INVALID) {
    case NumStatus::OK: return true;
    case NumStatus::INVALID: printf(fwburn_msg::INVALID_GUID, text, ""); return false;
    case NumStatus::OUT_OF_RANGE: printf(fwburn_msg::INVALID_GUID, text, strerror(ERANGE)); return false;
    }
    // Reached only by a status outside the three cases, which then counts as a failure.
    return false;
}

// Works in three steps: format, field ranges, then conversion. The guids array is written only
// after both checks pass.
bool parse_bsn(const char* text, uint64_t guids[GUID_COUNT]) {
    std::string bsn = text;
    // Lower-casing the copy lets "VT" and "vt" both pass, since check_bsn_format compares with
    // lower-case letters only.
    for (char& c : bsn) c = char(tolower(static_cast<unsigned char>(c)));
    size_t k = 0;
    bool has_cc = false;
    if (!check_bsn_format(bsn, k, has_cc)) {
        printf(fwburn_msg::INVALID_BSN);
        return false;
    }
    // The upper limit is inclusive; the lower limit is 1 for every field, so it isn't stored.
    struct Field {
        const char* name;
        unsigned value;
        unsigned max;
    };
    // The offsets are those of the shortest form, moved by k. For "vt12345a07010203-004", k is 2,
    // so the day is read at 10 (01), the month at 12 (02), the year at 14 (03) and the number at
    // 17 (004). A missing cc counts as 1 and so gives the same GUIDs as "-01". The order must
    // match the BoardSerial initializer below, which picks fields by index.
    const Field fields[] = {
        {"Day (dd)", bsn_field(bsn, 8 + k, 2), 31},
        {"Months (mm)", bsn_field(bsn, 10 + k, 2), 12},
        {"Year (yy)", bsn_field(bsn, 12 + k, 2), 99},
        {"Number (num)", bsn_field(bsn, 15 + k, 3), 999},
        {"Chip number (cc)", has_cc ? bsn_field(bsn, 19 + k, 2) : 1, 14},
    };
    for (const Field& f : fields) {
        // An empty reason means the field is in range. Day 32 gives BSN_OVER_MAX and day 00 gives
        // BSN_ZERO; for year and number only zero can fail, as their digits can't exceed 99 and
        // 999.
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
    // As with -guid, the four GUIDs are consecutive, starting at base itself.
    for (int g = 0; g < GUID_COUNT; ++g) guids[g] = base + uint64_t(g);
    return true;
}

}  // namespace fwburn
