#include "eeburn/run.h"

#include <cstdio>

#include "common/numbers.h"
#include "eeburn/command_line.h"
#include "eeburn/device/eeprom.h"
#include "eeburn/image/eeprom_image_file.h"
#include "eeburn/messages.h"
#include "eeburn/burn/switch_burner.h"
#include "swimage/switch_layout.h"
#include "eeburn/burn/burn_messages.h"

namespace {

// Prints a failure with the prefix; a text that came from elsewhere is never a format.
int error(const std::string& text) {
    printf(eeburn_msg::ERROR_LINE, text.c_str());
    return 1;
}

const char* const RB_PARAMS[] = {"i2c slave", "offset", "size", "output image file"};

int read_block(Eeprom& device, SwitchBurner& burner, const std::vector<std::string>& params) {
    uint32_t numbers[3];
    for (int i = 0; i < 4; ++i) {
        if (size_t(i) >= params.size())
            return error(format_text(eeburn_msg::MISSING_COMMAND_PARAMETER, "rb", RB_PARAMS[i]));
        if (i < 3 && parse_hex_u32(params[i].c_str(), numbers[i]) != NumStatus::OK)
            return error(format_text(eeburn_msg::BAD_RB_ARGUMENT, i, RB_PARAMS[i], params[i].c_str()));
    }
    if (!burner.readBlock(device, uint8_t(numbers[0]), numbers[1], numbers[2], params[3].c_str()))
        return error(burner.err_text());
    return 0;
}

int burn(Eeprom& device, EepromImageFile& file, SwitchBurner& burner, const EeburnOptions& o) {
    UserFields fields;
    const std::pair<const std::optional<std::string>*, uint32_t> given[] = {
        {&o.guid, swimage::FIELD_NODE_GUID},
        {&o.sysguid, swimage::FIELD_SYSTEM_IMAGE_GUID},
        {&o.bsn, swimage::FIELD_BOARD_SERIAL_NUMBER},
        {&o.ndesc, swimage::FIELD_NODE_DESCRIPTION},
    };
    for (const auto& [text, id] : given) {
        if (!*text) continue;
        LastError err;
        if (!textToField(**text, id, fields[id], err)) return error(err.err_text());
    }
    if (!burner.burn(device, file, fields, o.failsafe))
        return error(format_text(eeburn_msg::BURN_FAILED, o.failsafe ? eeburn_msg::FAILSAFE_PREFIX : "", burner.err()));
    return 0;
}

int run_sequence(int argc, char** argv) {
    if (argc < 2) print_help(false);
    EeburnCommandLine cl;
    const int parsed = parse_command_line(argc, argv, cl);
    if (parsed >= 0) return parsed;
    const EeburnOptions& o = cl.options;
    if (!cl.has_command) return error(eeburn_msg::NO_COMMAND);
    const EeburnCommandInfo* command = find_command(cl.command);
    if (!command) return error(format_text(eeburn_msg::INVALID_COMMAND, cl.command.c_str()));
    if (!CheckCommandInputs(*command, input_state(o))) return 1;
    if (!CheckMaxCmdArguments(*command, int(cl.params.size()))) return 1;

    Eeprom device;
    if (!o.device.empty()) {
        if (!device.open(o.device.c_str()))
            return error(format_text(eeburn_msg::OPEN_DEVICE_FAILED, o.device.c_str(), device.err()));
        if (command->id != CMD_BB && command->id != CMD_RB) {
            if ((o.primary & 0xFF) != 0) {
                device.setFx3Address(uint8_t(o.fx3));
                device.setPrimaryAddress(uint8_t(o.primary));
                device.setSecondaryAddress(uint8_t(o.secondary));
            } else if (!device.InitImageAddressesFromFx3(uint8_t(o.fx3))) {
                return error(format_text(eeburn_msg::FX3_FAILED, o.fx3, device.err()));
            }
        }
    }
    EepromImageFile file;
    if (!o.image.empty() && !file.open(o.image.c_str()))
        return error(format_text(eeburn_msg::OPEN_IMAGE_FAILED, o.image.c_str(), file.err()));
    EepromBase& source = o.image.empty() ? static_cast<EepromBase&>(device) : file;

    SwitchBurner burner(o.yes);
    switch (command->id) {
    case CMD_BURN: return burn(device, file, burner, o);
    case CMD_BB:
        if (!burner.burnBlock(device, file)) return error(burner.err_text());
        if (!burner.verifyImage(device, file.sections(), false, 0, eeburn_burn_msg::LABEL_VERIFY_BLOCK))
            return error(format_text(eeburn_msg::IMAGE_CHECK_FAILED, burner.err()));
        return 0;
    case CMD_QUERY:
        if (!burner.query(source, source.primaryAddress(), source.secondaryAddress()))
            return error(format_text(eeburn_msg::QUERY_FAILED, burner.err()));
        return 0;
    case CMD_VERIFY:
        if (!burner.verifyCommand(source, source.primaryAddress(), source.secondaryAddress(), true))
            return error(format_text(eeburn_msg::IMAGE_CHECK_FAILED, burner.err()));
        return 0;
    case CMD_RB: return read_block(device, burner, cl.params);
    case CMD_RI:
        if (cl.params.empty()) return error(format_text(eeburn_msg::MISSING_COMMAND_PARAMETER, "ri", RB_PARAMS[3]));
        if (!burner.readImage(device, cl.params[0].c_str())) return error(burner.err_text());
        return 0;
    }
    return 1;
}

}  // namespace

int run_eeburn(int argc, char** argv) {
    const int status = run_sequence(argc, argv);
    fflush(stdout);
    return status;
}
