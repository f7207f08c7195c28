/*
 * Turns the options and parameters of each command into calls on the burner in RunContext and into
 * an exit code. A handler converts its own input first, then runs the operation and prints the
 * burner's reason on failure. The query and verify handlers read run.source, which can stand for
 * an image file, while the burn, bb, rb and ri handlers work on run.device.
 */
#include "eeburn/command_handlers.h"

#include <cstdio>
#include <optional>

#include "common/last_error.h"
#include "common/numbers.h"
#include "eeburn/device/eeprom.h"
#include "eeburn/image/eeprom_image_file.h"
#include "eeburn/burn/burn_messages.h"
#include "eeburn/json_forms.h"
#include "eeburn/messages.h"
#include "eeburn/burn/switch_burner.h"
#include "swimage/switch_layout.h"

namespace eeburn {

// Gives back the exit code 1, so a handler can print and leave in one return statement.
int error(const std::string& text) {
    printf(eeburn_msg::ERROR_LINE, text.c_str());
    return 1;
}

namespace {

// In the order rb takes them; run_ri borrows the last name for its own message.
const char* const RB_PARAMS[] = {"i2c slave", "offset", "size", "output image file"};

}  // namespace

int run_burn(RunContext& run) {
    const EeburnOptions& o = run.options;
    UserFields fields;
    const std::pair<const std::optional<std::string>*, uint32_t> given[] = {
        {&o.guid, swimage::FIELD_NODE_GUID},
        {&o.sysguid, swimage::FIELD_SYSTEM_IMAGE_GUID},
        {&o.bsn, swimage::FIELD_BOARD_SERIAL_NUMBER},
        {&o.ndesc, swimage::FIELD_NODE_DESCRIPTION},
    };
    for (const auto& [text, id] : given) {
        // An option that was not given leaves no entry in fields, which tells carry_fields that
        // the user set nothing.
        if (!*text) continue;
        LastError err;
        if (!textToField(**text, id, fields[id], err)) return error(err.err_text());
    }
    if (!run.burner.burn(run.device, run.file, fields, o.failsafe))
        return error(
            format_text(eeburn_msg::BURN_FAILED, o.failsafe ? eeburn_msg::FAILSAFE_PREFIX : "", run.burner.err()));
    return 0;
}

int run_bb(RunContext& run) {
    if (!run.burner.burnBlock(run.device, run.file)) return error(run.burner.err_text());
    // The blocks are compared at their own EEPROM and offset, so the base is unused and passed as
    // 0.
    if (!run.burner.verifyImage(run.device, run.file.sections(), false, 0, eeburn_burn_msg::LABEL_VERIFY_BLOCK))
        return error(format_text(eeburn_msg::IMAGE_CHECK_FAILED, run.burner.err()));
    return 0;
}

namespace {

JsonSource json_source(const EeburnOptions& o) {
    return o.image.empty() ? JsonSource{"device", o.device, o.device} : JsonSource{"image file", o.image, ""};
}

int query_in_json(RunContext& run) {
    SwitchQuery q;
    if (!run.burner.queryRecord(run.source, run.source.primaryAddress(), run.source.secondaryAddress(), q))
        return error(format_text(eeburn_msg::QUERY_FAILED, run.burner.err()));
    // The device id is an extra: when the file names none or the device does not give it, the
    // query still succeeds and the JSON is built with an empty id.
    std::optional<uint32_t> id;
    uint32_t read_id = 0;
    if (!run.options.image.empty()) {
        if (run.file.deviceType()) id = run.file.deviceType();
    } else if (run.device.readDeviceId(read_id)) {
        id = read_id;
    }
    printf("%s\n", query_json(json_source(run.options), q, id).c_str());
    return 0;
}

// Prints its JSON for a failed verification too, with the reason inside, whereas query_in_json
// answers a failure with the plain error line.
int verify_in_json(RunContext& run) {
    SwitchVerify record;
    const bool ok = run.burner.verifyCommand(run.source, run.source.primaryAddress(), run.source.secondaryAddress(),
                                             false, &record);
    printf("%s\n", verify_json(json_source(run.options), record, ok, ok ? "" : run.burner.err_text()).c_str());
    return ok ? 0 : 1;
}

}  // namespace

int run_query(RunContext& run) {
    if (run.options.json) return query_in_json(run);
    if (!run.burner.query(run.source, run.source.primaryAddress(), run.source.secondaryAddress()))
        return error(format_text(eeburn_msg::QUERY_FAILED, run.burner.err()));
    return 0;
}

int run_verify(RunContext& run) {
    if (run.options.json) return verify_in_json(run);
    if (!run.burner.verifyCommand(run.source, run.source.primaryAddress(), run.source.secondaryAddress(), true))
        return error(format_text(eeburn_msg::IMAGE_CHECK_FAILED, run.burner.err()));
    return 0;
}

int run_rb(RunContext& run) {
    const std::vector<std::string>& params = run.params;
    uint32_t numbers[3];
    // Going one by one names the first missing or bad parameter. The three leading ones are
    // hexadecimal, so a size of 100 reads 256 bytes; the fourth is the path and is taken as it is.
    for (int i = 0; i < 4; ++i) {
        if (size_t(i) >= params.size())
            return error(format_text(eeburn_msg::MISSING_COMMAND_PARAMETER, "rb", RB_PARAMS[i]));
        if (i < 3 && parse_hex_u32(params[i].c_str(), numbers[i]) != NumStatus::OK)
            return error(format_text(eeburn_msg::BAD_RB_ARGUMENT, i, RB_PARAMS[i], params[i].c_str()));
    }
    if (!run.burner.readBlock(run.device, uint8_t(numbers[0]), numbers[1], numbers[2], params[3].c_str()))
        return error(run.burner.err_text());
    return 0;
}

int run_ri(RunContext& run) {
    if (run.params.empty()) return error(format_text(eeburn_msg::MISSING_COMMAND_PARAMETER, "ri", RB_PARAMS[3]));
    if (!run.burner.readImage(run.device, run.params[0].c_str())) return error(run.burner.err_text());
    return 0;
}

}  // namespace eeburn
