#include "fwgen/front/command_line.h"

#include <string_view>

#include "common/last_error.h"
#include "fwgen/front/fwgen_messages.h"

namespace {

enum class Sw {
    FW, CONF, WRIMAGE, FORMAT, EXP_ROM, USER_DATA, WRCONF, WRCONF_NO_DEF, PERL, VERSION, VV, NOFS,
    NO_CONF_SECT, NO_INFO_SECT, NO_VSD_SWAP, PRINT_REFNAMES, FWVER, NOWARNINGS, DEV, DEV_TYPE, HELP,
};

struct Switch {
    const char* name;
    Sw id;
    bool takes_value;
    const char* missed_name;  // as the missed-value message names it
};

// In this order: an abbreviation selects the first switch it begins.
constexpr Switch SWITCHES[] = {
    {"fw", Sw::FW, true, "-fw"},
    {"conf", Sw::CONF, true, "-conf"},
    {"wrimage", Sw::WRIMAGE, true, "-wrimage"},
    {"format", Sw::FORMAT, true, "-format"},
    {"exp_rom", Sw::EXP_ROM, true, "-exp_rom"},
    {"user_data", Sw::USER_DATA, true, "-user_data"},
    {"wrconf", Sw::WRCONF, true, "-wrconf"},
    {"wrconf_no_def", Sw::WRCONF_NO_DEF, true, "-wrconf_no_def"},
    {"perl", Sw::PERL, true, "-perl"},
    {"version", Sw::VERSION, false, ""},
    {"vv", Sw::VV, false, ""},
    {"nofs", Sw::NOFS, false, ""},
    {"no_conf_sect", Sw::NO_CONF_SECT, false, ""},
    {"no_info_sect", Sw::NO_INFO_SECT, false, ""},
    {"no_vsd_swap", Sw::NO_VSD_SWAP, false, ""},
    {"print_refnames", Sw::PRINT_REFNAMES, false, ""},
    {"fwver", Sw::FWVER, false, ""},
    {"nowarnings", Sw::NOWARNINGS, false, ""},
    {"dev", Sw::DEV, true, "-dev"},
    {"dev_type", Sw::DEV_TYPE, true, "-dev"},
    {"help", Sw::HELP, false, ""},
};

const Switch* find_switch(std::string_view key) {
    for (const Switch& s : SWITCHES)
        if (std::string_view(s.name).starts_with(key)) return &s;
    return nullptr;
}

// Sets a value that may be given once; false with the message when it was given before.
bool set_once(std::optional<std::string>& slot, const std::string& value, const char* message, std::string& said) {
    if (slot) {
        said = format_text(message, value.c_str(), slot->c_str());
        return false;
    }
    slot = value;
    return true;
}

}  // namespace

std::string usage_text(const char* program) { return format_text(fwgen_msg::USAGE, program); }

ParseEnd parse_command_line(int argc, const char* const* argv, FwgenOptions& o, std::string& said) {
    said.clear();
    if (argc < 2) {
        said = usage_text(argv[0]);
        return ParseEnd::FAILED;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with('-')) {
            said = format_text(fwgen_msg::UNEXPECTED_PARAMETER, argv[i]);
            return ParseEnd::FAILED;
        }
        const std::string_view body = arg.substr(arg.find_first_not_of('-') == std::string_view::npos
                                                     ? arg.size()
                                                     : arg.find_first_not_of('-'));
        const size_t eq = body.find('=');
        const std::string key(body.substr(0, eq));
        const Switch* sw = find_switch(key);
        if (!sw && key.find('.') == std::string::npos) {
            said = format_text(fwgen_msg::INVALID_SWITCH, argv[i]);
            return ParseEnd::FAILED;
        }
        std::string value;
        if (!sw || sw->takes_value) {
            if (eq != std::string_view::npos) {
                value = std::string(body.substr(eq + 1));
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                said = format_text(fwgen_msg::MISSED_PARAMETER, sw ? sw->missed_name : key.c_str());
                return ParseEnd::FAILED;
            }
        }
        if (!sw) {
            o.assignments.emplace_back(key, value);
            continue;
        }
        bool ok = true;
        switch (sw->id) {
            case Sw::FW: ok = set_once(o.fw_path, value, fwgen_msg::TWICE_FW, said); break;
            case Sw::CONF: o.conf_paths.push_back(value); break;
            case Sw::WRIMAGE: ok = set_once(o.image_path, value, fwgen_msg::TWICE_IMAGE, said); break;
            case Sw::FORMAT: ok = set_once(o.format_keyword, value, fwgen_msg::TWICE_FORMAT, said); break;
            case Sw::EXP_ROM: ok = set_once(o.exp_rom_path, value, fwgen_msg::TWICE_EXP_ROM, said); break;
            case Sw::USER_DATA: ok = set_once(o.user_data_path, value, fwgen_msg::TWICE_USER_DATA, said); break;
            case Sw::WRCONF:
            case Sw::WRCONF_NO_DEF:
                ok = set_once(o.wrconf_path, value, fwgen_msg::TWICE_WRCONF, said);
                o.wrconf_no_defaults = sw->id == Sw::WRCONF_NO_DEF;
                break;
            case Sw::PERL: ok = set_once(o.perl_path, value, fwgen_msg::TWICE_PERL, said); break;
            case Sw::VERSION:
                said = format_text(fwgen_msg::VERSION, fwgen_msg::TOOL_VERSION, fwgen_msg::SECOND_VERSION,
                                   fwgen_msg::BUILD_LETTER);
                return ParseEnd::DONE;
            case Sw::VV:
                said = format_text(fwgen_msg::VERSION_VV, fwgen_msg::TOOL_VERSION, fwgen_msg::SECOND_VERSION,
                                   fwgen_msg::BUILD_LETTER, fwgen_msg::REVISION + 1);
                return ParseEnd::DONE;
            case Sw::NOFS: o.failsafe_requested = false; break;
            case Sw::NO_CONF_SECT: o.conf_section = false; break;
            case Sw::NO_INFO_SECT: o.info_section = false; break;
            case Sw::NO_VSD_SWAP: o.vsd_swap = false; break;
            case Sw::PRINT_REFNAMES: o.print_refnames = true; break;
            case Sw::FWVER: o.fwver_only = true; break;
            case Sw::NOWARNINGS: o.warnings = false; break;
            case Sw::DEV:
            case Sw::DEV_TYPE:
                if (const devaccess::DeviceInfo* d = find_device_type(value)) {
                    o.device_id = d->id;
                } else {
                    said = format_text(fwgen_msg::UNSUPPORTED_DEVICE, value.c_str());
                    return ParseEnd::FAILED;
                }
                break;
            case Sw::HELP: said = usage_text(argv[0]); return ParseEnd::DONE;
        }
        if (!ok) return ParseEnd::FAILED;
    }
    return ParseEnd::RUN;
}
