#include "fwburn/run.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "fwburn/command_line.h"
#include "fwburn/command_table.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/help_text.h"
#include "fwburn/image/file_image.h"
#include "fwburn/messages.h"
#include "fwburn/platform/interrupts.h"
#include "fwburn/supported_parts.h"

namespace fwburn {

namespace {

// Write the warning without stdio: the signal may arrive in the middle of a printf.
void log_signal_safe(const char* text) {
    write_stdout_unbuffered(text, strlen(text));
}

// What the run opened; its destruction is the clean-up, so that every way out
// of the run (a failure, an exception) restores the GPIO registers and
// releases the flash semaphore.
struct RunResources {
    std::unique_ptr<FlashDevice> flash;
    FileImage image;

    ~RunResources() {
        // Nothing may cut the restore and the release short.
        route_interrupts(SIG_IGN);
        image.close();
        flash.reset();
    }
};

constexpr int GO_ON = -1;

int run_sequence(int argc, char** argv, RunResources& res) {
    if (argc < 2) {
        print_usage();
        return 1;
    }
    CommandLine cl;
    const int parsed = parse_command_line(argc, argv, cl);
    if (parsed != GO_ON) return parsed;
    const BurnOptions& o = cl.options;
    if (o.list_supported) {
        if (cl.has_command) {
            printf(fwburn_msg::NO_COMMAND_WITH_LIST);
            return 1;
        }
        print_supported_parts(o.json);
        return 0;
    }

    const CommandInfo* command = nullptr;
    if (o.clear_semaphore) {
        if (cl.has_command) {
            printf(fwburn_msg::NO_COMMAND_WITH_CLEAR);
            return 1;
        }
        command = find_command(CMD_CLEAR_SEMAPHORE);
    } else {
        if (!cl.has_command) {
            printf(fwburn_msg::NO_COMMAND);
            return 1;
        }
        command = find_command(cl.command.c_str());
        if (!command) {
            printf(fwburn_msg::INVALID_COMMAND, cl.command.c_str());
            return 1;
        }
    }
    if (o.json && command->id != CMD_QUERY && command->id != CMD_VERIFY) {
        printf(fwburn_msg::NO_JSON_FORM, command->name);
        return 1;
    }
    if (!CheckCommandInputs(command->id, input_state(o))) return 1;
    if (!CheckMaxCmdArguments(command->id, int(cl.params.size()))) return 1;

    if (!o.device.empty()) {
        res.flash = detect_flash(o.device.c_str());
        if (!res.flash) {
            printf(fwburn_msg::NO_FLASH_TYPE, o.device.c_str());
            return 1;
        }
        if (!res.flash->open(o.device.c_str(), command->id == CMD_CLEAR_SEMAPHORE, false, flash_options(o))) {
            printf(fwburn_msg::CANT_OPEN, o.device.c_str(), res.flash->err());
            return 1;
        }
    }
    if (!o.image.empty() && !res.image.open(o.image.c_str())) {
        printf(fwburn_msg::IMAGE_OPEN_FAILED, res.image.err());
        return 1;
    }

    const bool from_image = !o.image.empty();
    CommandContext ctx{
        CommandId(command->id),
        command->name,
        cl.params,
        o,
        res.flash.get(),
        from_image ? &res.image : nullptr,
        from_image ? static_cast<ImageSource*>(&res.image) : res.flash.get(),
        from_image ? fwburn_msg::SOURCE_IMAGE_FILE : fwburn_msg::SOURCE_FLASH,
        from_image ? o.image.c_str() : o.device.c_str(),
        res.flash ? res.flash->port_count() : 2,
    };
    return dispatch_command(ctx) ? 0 : 1;
}

}  // namespace

void no_interrupt_handler(int sig) {
    if (sig == 0) {
        log_signal_safe(fwburn_msg::RAISING_SIGTERM);
        raise(SIGTERM);
        return;
    }
    log_signal_safe(fwburn_msg::NO_INTERRUPT);
}

int run_fwburn(int argc, char** argv) {
    route_interrupts(no_interrupt_handler);
    // Output whose reader has gone ("| head") fails to write instead of killing
    // the run before its clean-up; the lost lines are no reason to stop a burn.
    survive_closed_output();
    int status = 1;
    {
        RunResources res;
        try {
            status = run_sequence(argc, argv, res);
        } catch (const std::exception& e) {
            printf(fwburn_msg::UNEXPECTED_FAILURE, e.what());
            status = 1;
        }
    }
    fflush(stdout);
    return status;
}

}  // namespace fwburn
