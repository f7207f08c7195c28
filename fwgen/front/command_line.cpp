/*
 * Turns argv into FwgenOptions by way of a switch table and one action per row. parse_command_line
 * hands the table to the shared switch parser, which calls apply_switch for each switch it
 * recognises. apply_switch stores the value, or leaves a text in said and returns a status that
 * ends the parse. Table order settles abbreviations: "-f" is fw rather than format or fwver, "-v"
 * is version rather than vv, and "-wrconf_" fits wrconf_no_def alone. Moving a row can therefore
 * change what a short form means.
 */
#include "fwgen/front/command_line.h"

#include "common/cli_switches.h"
#include "common/last_error.h"
#include "fwgen/front/fwgen_messages.h"

namespace {

// The action a table row selects. The two wrconf switches and the two device switches have their
// own values but share a case in apply_switch.
enum class Sw {
    FW, CONF, WRIMAGE, FORMAT, EXP_ROM, USER_DATA, WRCONF, WRCONF_NO_DEF, PERL, VERSION, VV, NOFS,
    NO_CONF_SECT, NO_INFO_SECT, NO_VSD_SWAP, PRINT_REFNAMES, FWVER, NOWARNINGS, DEV, DEV_TYPE, HELP, ASSIGNMENT,
};

using Switch = cli::Switch<Sw>;

// Any leading part of a name, the empty one too (an argument of dashes only is -fw).
constexpr cli::Match ABBREVIATED = cli::leading(0);

// In this order: an abbreviation selects the first switch it begins. A missing
// value names the switch with its dash, the two device switches as "-dev" and
// an assignment by its parameter text.
constexpr Switch SWITCHES[] = {
    {"fw", ABBREVIATED, true, Sw::FW},
    {"conf", ABBREVIATED, true, Sw::CONF},
    {"wrimage", ABBREVIATED, true, Sw::WRIMAGE},
    {"format", ABBREVIATED, true, Sw::FORMAT},
    {"exp_rom", ABBREVIATED, true, Sw::EXP_ROM},
    {"user_data", ABBREVIATED, true, Sw::USER_DATA},
    {"wrconf", ABBREVIATED, true, Sw::WRCONF},
    {"wrconf_no_def", ABBREVIATED, true, Sw::WRCONF_NO_DEF},
    {"perl", ABBREVIATED, true, Sw::PERL},
    {"version", ABBREVIATED, false, Sw::VERSION},
    {"vv", ABBREVIATED, false, Sw::VV},
    {"nofs", ABBREVIATED, false, Sw::NOFS},
    {"no_conf_sect", ABBREVIATED, false, Sw::NO_CONF_SECT},
    {"no_info_sect", ABBREVIATED, false, Sw::NO_INFO_SECT},
    {"no_vsd_swap", ABBREVIATED, false, Sw::NO_VSD_SWAP},
    {"print_refnames", ABBREVIATED, false, Sw::PRINT_REFNAMES},
    {"fwver", ABBREVIATED, false, Sw::FWVER},
    {"nowarnings", ABBREVIATED, false, Sw::NOWARNINGS},
    {"dev", ABBREVIATED, true, Sw::DEV},
    {"dev_type", ABBREVIATED, true, Sw::DEV_TYPE, "-dev"},
    {"help", ABBREVIATED, false, Sw::HELP},
    // No switch name holds a dot, so only a parameter's name gets this far.
    {"", cli::holding('.'), true, Sw::ASSIGNMENT, cli::AS_TYPED},
};

// apply_switch's answers that end the parse.
constexpr int DONE = 0;
// Neither status may equal cli::GO_ON, or parse_command_line would take an ended parse for a
// complete one.
constexpr int FAILED = 1;

constexpr cli::SwitchTexts SWITCH_TEXTS = {fwgen_msg::INVALID_SWITCH, fwgen_msg::MISSED_PARAMETER,
                                           fwgen_msg::UNEXPECTED_PARAMETER};

// Sets a value that may be given once; false with the message when it was given before.
bool set_once(std::optional<std::string>& slot, const std::string& value, const char* message, std::string& said) {
    // Tests whether a value was given, not whether it is empty, so an empty first value still
    // counts. The message gets the new value first and the held one second, and the held one
    // stays.
    if (slot) {
        said = format_text(message, value.c_str(), slot->c_str());
        return false;
    }
    slot = value;
    return true;
}

}  // namespace

std::string usage_text(const char* program) { return format_text(fwgen_msg::USAGE, program); }

namespace {

// One switch; GO_ON, or the status with what is to be printed left in said.
int apply_switch(const Switch& sw, const cli::Given& given, const char* program, FwgenOptions& o, std::string& said) {
    // Switches that take no value leave this unused.
    const std::string& value = given.value;
    bool ok = true;
    switch (sw.action) {
        case Sw::FW: ok = set_once(o.fw_path, value, fwgen_msg::TWICE_FW, said); break;
        // May be repeated: each file is appended, so the order of the command line is kept.
        case Sw::CONF: o.conf_paths.push_back(value); break;
        case Sw::WRIMAGE: ok = set_once(o.image_path, value, fwgen_msg::TWICE_IMAGE, said); break;
        case Sw::FORMAT: ok = set_once(o.format_keyword, value, fwgen_msg::TWICE_FORMAT, said); break;
        case Sw::EXP_ROM: ok = set_once(o.exp_rom_path, value, fwgen_msg::TWICE_EXP_ROM, said); break;
        case Sw::USER_DATA: ok = set_once(o.user_data_path, value, fwgen_msg::TWICE_USER_DATA, said); break;
        case Sw::WRCONF:
        case Sw::WRCONF_NO_DEF:
            ok = set_once(o.wrconf_path, value, fwgen_msg::TWICE_WRCONF, said);
            // Both switches fill the same path, so giving one after the other is refused as a
            // duplicate just like repeating one. The flag follows the switch in hand, but after a
            // duplicate the parse ends as FAILED anyway.
            o.wrconf_no_defaults = sw.action == Sw::WRCONF_NO_DEF;
            break;
        case Sw::PERL: ok = set_once(o.perl_path, value, fwgen_msg::TWICE_PERL, said); break;
        case Sw::VERSION:
            said = format_text(fwgen_msg::VERSION, fwgen_msg::TOOL_VERSION, fwgen_msg::SECOND_VERSION,
                               fwgen_msg::BUILD_LETTER);
            // Ends the parse at once, so arguments after the version switch are not looked at; an
            // error before it has already ended the parse.
            return DONE;
        case Sw::VV:
            said = format_text(fwgen_msg::VERSION_VV, fwgen_msg::TOOL_VERSION, fwgen_msg::SECOND_VERSION,
                               fwgen_msg::BUILD_LETTER, fwgen_msg::REVISION + 1);
            return DONE;
        case Sw::NOFS: o.failsafe_requested = false; break;
        case Sw::NO_CONF_SECT: o.conf_section = false; break;
        case Sw::NO_INFO_SECT: o.info_section = false; break;
        case Sw::NO_VSD_SWAP: o.vsd_swap = false; break;
        case Sw::PRINT_REFNAMES: o.print_refnames = true; break;
        case Sw::FWVER: o.fwver_only = true; break;
        case Sw::NOWARNINGS: o.warnings = false; break;
        case Sw::DEV:
        case Sw::DEV_TYPE:
            // The device name itself must be exact, unlike the switch name. A repeated device
            // switch is accepted and the last one wins, since device_id is overwritten without
            // set_once.
            if (const devaccess::DeviceInfo* d = find_device_type(value)) {
                o.device_id = d->id;
            } else {
                said = format_text(fwgen_msg::UNSUPPORTED_DEVICE, value.c_str());
                return FAILED;
            }
            break;
        case Sw::HELP: said = usage_text(program); return DONE;
        // Kept as typed and in order, repeats included; the parameter name is not checked here.
        case Sw::ASSIGNMENT: o.assignments.emplace_back(given.key, value); break;
    }
    // ok is false only after set_once refused a value, and then said already holds the message.
    return ok ? cli::GO_ON : FAILED;
}

}  // namespace

// Options are written as the switches are met, so after DONE or FAILED they may be partly filled;
// use them only after RUN.
ParseEnd parse_command_line(int argc, const char* const* argv, FwgenOptions& o, std::string& said) {
    said.clear();
    // No arguments at all gives the same usage text as -help, but ends as FAILED instead of DONE.
    if (argc < 2) {
        said = usage_text(argv[0]);
        return ParseEnd::FAILED;
    }
    cli::Args args(argc, argv);
    const int status = cli::parse_switches(
        cli::Form::KEYWORDS, args, std::span<const Switch>(SWITCHES), SWITCH_TEXTS, said,
        [&](const Switch& sw, const cli::Given& given, cli::Args&) {
            return apply_switch(sw, given, argv[0], o, said);
        });
    // Any status besides GO_ON and DONE counts as a failure, which covers errors the switch parser
    // reports itself as well as those from apply_switch.
    if (status == cli::GO_ON) return ParseEnd::RUN;
    return status == DONE ? ParseEnd::DONE : ParseEnd::FAILED;
}
