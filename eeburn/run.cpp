/*
 * Runs one eeburn command from the argument vector to the exit status. The command line is parsed
 * and checked against the command's needs before a device or file is opened, so a wrong call
 * touches no hardware. Then the device and the image file are opened as given, one of them is
 * chosen as the source, and the command's handler gets them all in a RunContext.
 */
#include "eeburn/run.h"

#include <cstdio>

#include "common/last_error.h"
#include "eeburn/command_handlers.h"
#include "eeburn/command_line.h"
#include "eeburn/device/eeprom.h"
#include "eeburn/image/eeprom_image_file.h"
#include "eeburn/json_forms.h"
#include "eeburn/messages.h"
#include "eeburn/burn/switch_burner.h"

namespace eeburn {

namespace {

int run_sequence(int argc, char** argv) {
    if (argc < 2) print_help(false);
    CommandLine cl;
    const int parsed = parse_command_line(argc, argv, cl);
    // A result of zero or more is already the exit status; a negative one means there is a command
    // line to carry out.
    if (parsed >= 0) return parsed;
    const EeburnOptions& o = cl.options;
    if (o.list_supported) {
        if (cl.has_command) return error(eeburn_msg::NO_COMMAND_WITH_LIST);
        print_supported_switches(o.json);
        return 0;
    }
    if (!cl.has_command) return error(eeburn_msg::NO_COMMAND);
    const CommandInfo* command = find_command(cl.command);
    if (!command) return error(format_text(eeburn_msg::INVALID_COMMAND, cl.command.c_str()));
    if (o.json && command->id != CMD_QUERY && command->id != CMD_VERIFY)
        return error(format_text(eeburn_msg::NO_JSON_FORM, command->name));
    if (!CheckCommandInputs(*command, input_state(o))) return 1;
    if (!CheckMaxCmdArguments(*command, int(cl.params.size()))) return 1;

    Eeprom device;
    if (!o.device.empty()) {
        if (!device.open(o.device.c_str()))
            return error(format_text(eeburn_msg::OPEN_DEVICE_FAILED, o.device.c_str(), device.err()));
        // The bb and rb commands run without the image addresses being set here.
        if (command->id != CMD_BB && command->id != CMD_RB) {
            // The low byte is tested because that is all the cast below keeps: 0x100 would become
            // address 0, so it counts as not given and the addresses are asked of the FX3.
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
    // The image file wins when both inputs are given. The cast gives the two operands the common
    // base type that the conditional needs.
    EepromBase& source = o.image.empty() ? static_cast<EepromBase&>(device) : file;

    SwitchBurner burner(o.yes);
    RunContext run{o, cl.params, device, file, source, burner};
    return command->handler(run);
}

}  // namespace

int run_eeburn(int argc, char** argv) {
    const int status = run_sequence(argc, argv);
    // Writes out buffered text before the status is handed back; the result of the flush does not
    // change that status.
    fflush(stdout);
    return status;
}

}  // namespace eeburn
