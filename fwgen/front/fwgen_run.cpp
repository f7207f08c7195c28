/*
 * Carries one image creation from the command line to the exit status. fwgen_main parses the
 * arguments, prints what the parser said and passes a runnable set of options to run. There a
 * single ParamDb takes the firmware source's definitions, then the configuration files, then the
 * command line's assignments, and is handed to an image made by the caller's ImageFactory. The
 * order matters: a parameter must be defined before it can be assigned, and later values replace
 * earlier ones. Output files are collected in one OutputFiles and committed as the last step.
 */
#include "fwgen/front/fwgen_run.h"

#include <algorithm>
#include <new>

#include "common/numbers.h"
#include "fwgen/front/command_line.h"
#include "fwgen/front/fwgen_messages.h"
#include "fwgen/params/conf_file_reader.h"
#include "common/message_sink.h"
#include "fwgen/params/output_files.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/perl_bridge.h"
#include "fwgen/params/run_settings.h"
#include "fwgen/source/multi_file.h"
#include "hcaimage/new_generation.h"

namespace {

constexpr int OK = 0;
constexpr int FAILED = 1;

// Returns the failing status so that a caller can report and leave in one statement.
int error(MessageSink& out, const char* text) {
    out.print(fwgen_msg::ERROR, text);
    return FAILED;
}

// Applies one "-GROUP.name[,GEO] value" assignment; false after its message.
bool assign(ParamDb& db, const std::string& text, const std::string& value, MessageSink& out) {
    // "FW.max_links,1,2" gives three parts and is refused below; a text without a comma gives one.
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        const size_t comma = text.find(',', from);
        // For the last part comma is npos, and substr cuts the huge count down to the rest of the
        // text.
        parts.push_back(text.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // Stays in force when the text has no GEO part.
    uint32_t geo = DEFAULT_GEO;
    if (parts.size() > 2) {
        out.print(fwgen_msg::INVALID_SYNTAX, text.c_str());
        return false;
    }
    // A GEO id beyond 32 bits would otherwise saturate into DEFAULT_GEO.
    if (parts.size() == 2 && parse_auto_u32(parts[1].c_str(), geo) != NumStatus::OK) {
        out.print(fwgen_msg::INVALID_GEO, text.c_str(), parts[1].c_str());
        return false;
    }
    // Only the name is looked up: "IB.nodeguid_31_0,0x10" finds "IB.nodeguid_31_0", and 0x10 goes
    // along with the value below.
    Param* p = db.find(parts[0]);
    if (!p) {
        out.print(fwgen_msg::PARAM_NOT_FOUND, parts[0].c_str());
        return false;
    }
    // The parameter itself checks the value and the GEO id, and keeps the reason in err(): 9 for
    // FW.max_links is outside 0x1-0x8, and GEO id 0x10 is not accepted there at all.
    if (!p->assign(value, fwgen_msg::COMMAND_LINE_SOURCE, -1, geo, true)) {
        out.print(fwgen_msg::PARAM_FAILED, text.c_str(), p->err());
        return false;
    }
    return true;
}

// An expansion ROM file and the parameter that enables it must agree.
bool exp_rom_consistent(ParamDb& db, const FwgenOptions& o, MessageSink& out) {
    const char* name = "ADAPTER.exp_rom_en";
    // Stays false when the definitions hold neither name, so a ROM file is then refused and a run
    // without one passes.
    bool enabled = false;
    if (Param* p = db.find(name)) {
        enabled = p->get_u32(DEFAULT_GEO) != 0;
    } else if (Param* older = db.find("ADAPTER.Expansion ROM Enable")) {
        // Keeps the message in step with the name that was found.
        name = "ADAPTER.Expansion ROM Enable";
        enabled = older->get_u32(DEFAULT_GEO) != 0;
    }
    if (o.exp_rom_path && !enabled) {
        out.print(fwgen_msg::EXP_ROM_NOT_ENABLED, name);
        return false;
    }
    if (enabled && !o.exp_rom_path) {
        out.print(fwgen_msg::EXP_ROM_MISSING, name);
        return false;
    }
    return true;
}

// What the image is made with: the command line's options and the image's
// own debug switches.
ImageRequest image_request(const FwgenOptions& o, const RunSettings& settings) {
    ImageRequest request;
    request.device_id = o.device_id;
    request.exp_rom_path = o.exp_rom_path;
    request.user_data_path = o.user_data_path;
    // Only the first configuration file is passed to the image, though run reads all of them into
    // the store.
    if (o.conf_section && !o.conf_paths.empty()) request.conf_path = o.conf_paths.front();
    request.with_info = o.info_section;
    request.vsd_swap = o.vsd_swap;
    request.eeprom_debug = settings.eeprom_debug;
    request.exe_debug = settings.exe_debug;
    return request;
}

// Returns null after printing the reason. The early returns use the comma operator to print first
// and then yield nullptr.
std::unique_ptr<RunImage> create_image(const ImageRequest& request, const RunSettings& settings, MessageSink& out,
                                       ImageFactory& images, int& status) {
    // Set before any test, so each early return already reports failure; only an image that was
    // really made changes it to OK.
    status = FAILED;
    const bool adapter = is_adapter(request.device_id);
    if (request.device_id == SWITCH_DEV_ID) {
        if (request.exp_rom_path) return out.print(fwgen_msg::EXP_ROM_HCA_ONLY), nullptr;
        if (request.user_data_path) return out.print(fwgen_msg::USER_DATA_HCA_ONLY), nullptr;
    } else if (!adapter) {
        return out.print(fwgen_msg::UNKNOWN_DEVICE, int(request.device_id)), nullptr;
    }
    try {
        // Past the checks above, a device that is not an adapter can only be the switch.
        std::unique_ptr<RunImage> image = adapter ? images.adapter_image(request, settings, out)
                                                       : images.switch_image(request, settings, out);
        if (image) status = OK;
        else if (!images.err_text().empty())
            out.print(fwgen_msg::ERROR, images.err());
        else
            out.print(fwgen_msg::NO_MEMORY);
        return image;
    } catch (const std::bad_alloc&) {
        out.print(fwgen_msg::NO_MEMORY);
        return nullptr;
    }
}

int run(const FwgenOptions& o, ImageFactory& images, MessageSink& out) {
    RunSettings settings;
    settings.dev_id = o.device_id;
    settings.warnings = o.warnings;
    // A new-generation device gets a non-failsafe image even when failsafe was requested.
    settings.failsafe = o.failsafe_requested && !is_new_generation_device(o.device_id);
    // Has to come before image_request, which copies the two debug flags out of settings.
    read_debug_switches(settings);
    ParamDb db(settings, out);
    db.print_refnames = o.print_refnames;
    MultiFile source(int32_t(o.device_id));
    ConfFileReader conf_reader;
    const ImageRequest request = image_request(o, settings);

    // Tested before any file is opened, so the refusal does not depend on the files being there.
    if (o.wrconf_path && std::find(o.conf_paths.begin(), o.conf_paths.end(), *o.wrconf_path) != o.conf_paths.end()) {
        out.print(fwgen_msg::SAME_CONF_FILE, o.wrconf_path->c_str());
        return FAILED;
    }
    if (!o.fw_path) {
        out.print(fwgen_msg::NO_FIRMWARE);
        return FAILED;
    }
    // The source was given the device id, and a file stamped for another device fails here.
    if (!source.read(*o.fw_path)) return error(out, source.err());
    if (!db.read_definitions(source, o.perl_path ? o.perl_path->c_str() : nullptr)) return error(out, db.err());

    // Left unset because create_image assigns it first.
    int status;
    std::unique_ptr<RunImage> image = create_image(request, settings, out, images, status);
    if (!image) return status;
    if (!image->init(db)) return error(out, image->err());

    // Answered before configuration files and assignments are read, so "-FW.Major Rev ID 7" does
    // not alter the version printed.
    if (o.fwver_only) {
        uint32_t major, minor, subminor;
        if (!image->fw_version(major, minor, subminor)) {
            out.print(fwgen_msg::NO_FW_VERSION, image->err());
            return FAILED;
        }
        out.print(fwgen_msg::FW_VERSION, int(major), int(minor), int(subminor));
        return OK;
    }

    for (const std::string& path : o.conf_paths)
        if (!conf_reader.read(path, db)) return error(out, conf_reader.err());
    // Falls between the files and the command line, because a repeated assignment is warned about
    // by the source of the earlier one.
    db.clear_sources();
    for (const auto& [text, value] : o.assignments)
        if (!assign(db, text, value, out)) return FAILED;
    // Expressions and the Perl step follow the last assignment, and the ROM check follows both, so
    // it judges the values they leave behind.
    if (!db.run_expressions()) return error(out, db.err());
    db.perl().call_peval(db);
    if (!exp_rom_consistent(db, o, out)) return FAILED;

    // Every output is put in place only once the whole run has succeeded.
    OutputFiles files;
    if (o.wrconf_path && !db.write_conf(*o.wrconf_path, o.wrconf_no_defaults, &files)) return error(out, db.err());
    // Without an image path the run still checks the source, the configuration and the
    // assignments, but builds nothing.
    if (o.image_path) {
        // The || chain fixes the order and stops at the first step that fails, so err() belongs to
        // that step.
        if (!image->apply_parameters(db, source) || !image->build(db, source) ||
            !image->write(*o.image_path, o.format_keyword ? o.format_keyword->c_str() : nullptr, o.device_id, files))
            return error(out, image->err());
    }
    if (!files.commit()) return error(out, files.err());
    return OK;
}

}  // namespace

int fwgen_main(int argc, const char* const* argv, ImageFactory& images) {
    FwgenOptions options;
    std::string said;
    MessageSink out;
    const ParseEnd end = parse_command_line(argc, argv, options, said);
    // The text can quote arguments, so it goes through "%s": a percent sign in one must not be
    // read as a format.
    out.print("%s", said.c_str());
    // DONE is an end that is no error, such as help or version. The parser's message was printed
    // above in either case.
    if (end != ParseEnd::RUN) return end == ParseEnd::DONE ? OK : FAILED;
    return run(options, images, out);
}
