/*
 * Keeps the programs of an INI file running as one service, or carries out a single switch against
 * the service manager and exits. `main` works out the file paths, then either handles the switch
 * or starts the monitor thread and hands `service_main` to the dispatcher. From there
 * `service_main` fills the slots, `control` stops or bounces them when codes arrive, and the
 * monitor restarts ended programs. These run concurrently and share `slots_`, so whoever touches a
 * slot holds `slots_lock_`, also through the pauses of a start or stop.
 */
#include "install/runsvc/service.h"

#include <strings.h>

#include "common/last_error.h"
#include "common/numbers.h"
#include "common/sleep.h"
#include "install/runsvc/runsvc_messages.h"

namespace {

constexpr int SHOW_NORMAL = 5;
constexpr int SHOW_HIDDEN = 0;

// Only the first character counts, so "Yes", "y" and "yellow" are all yes; empty text is no. "1"
// is a yes only when `digit_one` is set.
bool is_yes(const std::string& value, bool digit_one) {
    if (value.empty()) return false;
    return value[0] == 'y' || value[0] == 'Y' || (digit_one && value[0] == '1');
}

bool same_switch(const std::string& arg, const char* name) { return strcasecmp(arg.c_str(), name) == 0; }

// Text that is not a number reads as 0.
int64_t to_number(const std::string& text) {
    int64_t value = 0;
    return parse_i64(text.c_str(), value) ? value : 0;
}

// A negative slot stands for the service's own section; slot 3 reads [Process3].
std::string section_name(int slot) { return slot < 0 ? std::string("Settings") : format_text("Process%d", slot); }

}  // namespace

// Must succeed before anything is logged, as it gives the log its path. An overlong module path is
// cut before the extension check, so the cut can make that check fail.
bool Runsvc::set_paths() {
    if (!p_.processes.module_path(module_)) module_.clear();
    if (module_.size() >= MODULE_PATH_CHARS) module_.resize(MODULE_PATH_CHARS - 1);
    std::string base = module_;
    if (p_.processes.executables_have_extension()) {
        // The last four characters are dropped as the extension: "runsvc.exe" gives the base
        // "runsvc". At least one character must precede the dot.
        if (module_.size() < 5 || module_[module_.size() - 4] != '.') return false;
        base.resize(module_.size() - 4);
    } else if (module_.empty()) {
        return false;
    }
    ini_ = base + ".ini";
    const std::string dir = p_.processes.log_dir(module_);
    if (dir.empty()) {
        log_.set_path(base + ".log");
    } else {
        // Only the file name moves to the log directory, while the INI stays beside the program:
        // /usr/bin/runsvc with /var/log gives /var/log/runsvc.log.
        const size_t slash = base.find_last_of('/');
        log_.set_path(dir + "/" + (slash == std::string::npos ? base : base.substr(slash + 1)) + ".log");
    }
    return true;
}

std::string Runsvc::setting(int slot, const char* key, const char* def) {
    return p_.profile.get(ini_, section_name(slot), key, def, PROFILE_CHARS);
}

// Limits the value from above only. Zero and negative numbers pass through, and each caller
// decides what they mean.
int64_t Runsvc::setting_number(int slot, const char* key, const char* def, int64_t max) {
    const std::string text = setting(slot, key, def);
    const int64_t value = to_number(text);
    if (value <= max) return value;
    log_.printf(runsvc_msg::OUT_OF_RANGE, section_name(slot).c_str(), key, text.c_str(), static_cast<long long>(max),
                static_cast<long long>(max));
    return max;
}

int Runsvc::main(const std::vector<std::string>& args) {
    if (!set_paths()) {
        p_.out.console(format_text(runsvc_msg::INVALID_MODULE, module_.c_str()));
        return 1;
    }
    log_.printf(runsvc_msg::MODULE_PATH, module_.c_str());
    log_.printf(runsvc_msg::INI_PATH, ini_.c_str());
    log_.printf(runsvc_msg::LOG_PATH, log_.path().c_str());
    name_ = setting(-1, "ServiceName", build_.name);
    log_.printf(runsvc_msg::SERVICE_NAME, name_.c_str());

    const std::string first = args.empty() ? std::string() : args[0];
    if (same_switch(first, "-i")) return install();
    if (same_switch(first, "-u")) return remove();
    if (same_switch(first, "-b")) return args.size() < 2 ? restart_own() : bounce(args[1]);
    // Without a service name, -k and -r match nothing here and fall through to running as the
    // service, as an unknown switch does.
    if (same_switch(first, "-k") && args.size() >= 2) return kill(args[1]);
    if (same_switch(first, "-r") && args.size() >= 2)
        return run(args[1], std::vector<std::string>(args.begin() + 2, args.end()));

    // The thread may start before any slot is filled; it sleeps a full interval first and skips
    // empty slots. If it can't be started, the service still runs, but ended programs are not
    // restarted.
    if (!p_.processes.start_thread([this] { monitor(); }))
        log_.printf(runsvc_msg::BEGINTHREAD_FAILED, static_cast<int>(p_.processes.last_error()));
    if (!p_.host.run_dispatcher(name_, [this] { service_main(); })) {
        log_.printf(runsvc_msg::DISPATCHER_FAILED, static_cast<int>(p_.host.last_error()));
        return 1;
    }
    // The dispatcher can return true although `service_main` gave up early, so the exit status
    // depends on whether the handler was registered.
    return registered_ ? 0 : 1;
}

void Runsvc::service_main() {
    status_ = ServiceStatus{};
    status_.current_state = STATE_START_PENDING;
    registered_ = p_.host.register_handler(name_, [this](uint32_t code) { control(code); });
    if (!registered_) {
        log_.printf(runsvc_msg::REGISTER_FAILED, static_cast<int>(p_.host.last_error()));
        p_.out.error(format_text(runsvc_msg::CANNOT_RUN, name_.c_str(), p_.host.error_text().c_str()));
        return;
    }
    // Running is reported before the programs start, because their PauseStart delays add up over
    // the slots.
    status_.current_state = STATE_RUNNING;
    report_status();
    for (int n = 0; n < SLOT_COUNT; ++n) {
        std::lock_guard<std::mutex> hold(slots_lock_);
        slots_[static_cast<size_t>(n)].process = 0;
        start_program(n);
    }
}

void Runsvc::report_status() {
    if (!p_.host.set_status(status_))
        log_.printf(runsvc_msg::SET_STATUS_FAILED, static_cast<int>(p_.host.last_error()));
}

// The caller holds `slots_lock_`. The slot is overwritten only on success, so a caller replacing a
// program must keep the old `ProcessInfo` to close it; after a failure the slot is as it was.
bool Runsvc::start_program(int n) {
    const std::string command = setting(n, "CommandLine", "");
    // A command of four characters or fewer counts as an unused slot and is passed over without a
    // log entry.
    if (command.size() <= 4) return false;
    const bool shown = is_yes(setting(n, "UserInterface", "N"), true);
    const std::string desktop = shown ? std::string() : p_.processes.thread_desktop();
    const std::string dir = setting(n, "WorkingDir", "");
    ProcessInfo info;
    if (!p_.processes.create(command, dir, shown ? SHOW_NORMAL : SHOW_HIDDEN, desktop, info)) {
        log_.printf(runsvc_msg::PROGRAM_FAILED, command.c_str(), static_cast<int>(p_.processes.last_error()));
        return false;
    }
    slots_[static_cast<size_t>(n)] = info;
    // Delays whatever follows, usually the next slot's start. Zero or less means no delay.
    const int64_t pause = setting_number(n, "PauseStart", "100", MAX_PAUSE_MS);
    if (pause > 0) sleep_ms(static_cast<uint64_t>(pause));
    return true;
}

// The caller holds `slots_lock_`. The program is asked to quit, given PauseEnd milliseconds, then
// terminated whether or not it has already gone. Closing comes last because the earlier calls
// still need the handle.
void Runsvc::stop_program(int n) {
    ProcessInfo& slot = slots_[static_cast<size_t>(n)];
    if (!slot.process) return;
    int64_t pause = setting_number(n, "PauseEnd", "100", MAX_PAUSE_MS);
    // A program gets some time to quit even with PauseEnd=0, which becomes 50 ms.
    if (pause < 1) pause = 50;
    p_.processes.post_quit(slot);
    sleep_ms(static_cast<uint64_t>(pause));
    p_.processes.terminate(slot, 0);
    p_.processes.close(slot);
    // An empty slot is what keeps the monitor from restarting a program that was stopped on
    // purpose.
    slot = ProcessInfo{};
}

void Runsvc::stop_all() {
    // Stops in reverse of the start order, one at a time, so the total wait is the sum of the
    // PauseEnd values.
    for (int n = SLOT_COUNT - 1; n >= 0; --n) stop_program(n);
}

void Runsvc::control(uint32_t code) {
    {
        // Held for the whole code, so the monitor can't restart a program halfway through a stop.
        // The status goes out after the block, so a stop is reported only once the programs have
        // been dealt with.
        std::lock_guard<std::mutex> hold(slots_lock_);
        switch (code) {
        case CONTROL_STOP:
        case CONTROL_SHUTDOWN:
            stop_all();
            status_.current_state = STATE_STOPPED;
            status_.win32_exit_code = 0;
            status_.service_exit_code = 0;
            status_.check_point = 0;
            status_.wait_hint = 0;
            break;
        case CONTROL_PAUSE:
            // Pausing changes only the reported state; the programs and the monitor carry on.
            status_.current_state = STATE_PAUSED;
            break;
        case CONTROL_CONTINUE:
            status_.current_state = STATE_RUNNING;
            break;
        case CONTROL_INTERROGATE:
            break;
        case BOUNCE_ALL:
            stop_all();
            for (int n = 0; n < SLOT_COUNT; ++n) start_program(n);
            break;
        default:
            if (code >= BOUNCE_BASE && code < BOUNCE_ALL) {
                // The slot number is the offset from `BOUNCE_BASE`, so `BOUNCE_BASE + 3` bounces
                // slot 3. An empty slot has nothing to stop but is still started.
                const int n = static_cast<int>(code - BOUNCE_BASE);
                stop_program(n);
                start_program(n);
            } else {
                log_.printf(runsvc_msg::UNRECOGNIZED, static_cast<int>(code));
            }
        }
    }
    report_status();
}

// CheckProcess, in minutes, wins when it is at least 1: a value of 2 gives 120 seconds. Otherwise
// CheckProcessSeconds applies, 600 by default.
int64_t Runsvc::monitor_interval_seconds() {
    const int64_t minutes = setting_number(-1, "CheckProcess", "0", MAX_CHECK_MINUTES);
    if (minutes >= 1) return minutes * 60;
    return setting_number(-1, "CheckProcessSeconds", "600", MAX_CHECK_SECONDS);
}

void Runsvc::monitor() {
    const int64_t interval = monitor_interval_seconds();
    // An interval of zero or less ends the thread, which turns restarting off. The interval is
    // read once, so a change needs a new service process.
    if (interval < 1) return;
    for (;;) {
        sleep_ms(static_cast<uint64_t>(interval) * 1000);
        check_processes();
    }
}

void Runsvc::check_processes() {
    for (int n = 0; n < SLOT_COUNT; ++n) {
        // Taken afresh for each slot, so a control code need not wait for the whole round.
        std::lock_guard<std::mutex> hold(slots_lock_);
        // A copy, because a successful `start_program` puts the new program in the slot and the
        // old handle must still be closed.
        const ProcessInfo ended = slots_[static_cast<size_t>(n)];
        if (!ended.process || !is_yes(setting(n, "Restart", "No"), true)) continue;
        uint32_t code = 0;
        if (!p_.processes.exit_code(ended, code)) {
            log_.printf(runsvc_msg::EXIT_CODE_FAILED, static_cast<int>(p_.processes.last_error()));
            continue;
        }
        if (code == STILL_ACTIVE_CODE) continue;
        // A failed start keeps the ended program in its slot, so the next round tries again.
        if (start_program(n)) {
            p_.processes.close(ended);
            log_.printf(runsvc_msg::RESTARTED, n);
        }
    }
}

bool Runsvc::open_manager(bool for_create) {
    if (p_.manager.open(for_create)) return true;
    log_.printf(runsvc_msg::OPEN_MANAGER_FAILED, static_cast<int>(p_.manager.last_error()));
    p_.out.error(format_text(runsvc_msg::NO_MANAGER, p_.manager.error_text().c_str()));
    return false;
}

// On true the manager is left open and the caller must close it; on false nothing is left to
// close.
bool Runsvc::open_service(const std::string& name) {
    if (!open_manager(false)) return false;
    if (!p_.manager.open_service(name)) {
        log_.printf(runsvc_msg::OPEN_SERVICE_FAILED, static_cast<int>(p_.manager.last_error()));
        p_.manager.close();
        return false;
    }
    return true;
}

int Runsvc::install() {
    if (!open_manager(true)) return 1;
    // The module path is registered without a switch, so starting the service brings `main` to its
    // service mode.
    const bool ok = p_.manager.create_service(name_, module_, build_.auto_start);
    if (ok)
        log_.printf(runsvc_msg::INSTALLED, name_.c_str());
    else
        log_.printf(runsvc_msg::CREATE_FAILED, name_.c_str(), static_cast<int>(p_.manager.last_error()));
    p_.manager.close();
    return ok ? 0 : 1;
}

int Runsvc::remove() {
    if (!open_service(name_)) return 1;
    const bool ok = p_.manager.delete_service();
    if (ok)
        log_.printf(runsvc_msg::REMOVED, name_.c_str());
    else
        log_.printf(runsvc_msg::DELETE_FAILED, name_.c_str());
    p_.manager.close();
    return ok ? 0 : 1;
}

// The start is attempted even if the stop fails, so a service that was not running gets started,
// yet the result is still 1 because the stop failed.
int Runsvc::restart_own() {
    if (!open_service(name_)) return 1;
    bool ok = p_.manager.control_service(CONTROL_STOP);
    if (!ok) log_.printf(runsvc_msg::CONTROL_FAILED, static_cast<int>(p_.manager.last_error()));
    if (!p_.manager.start_service({})) {
        log_.printf(runsvc_msg::START_FAILED, static_cast<int>(p_.manager.last_error()));
        ok = false;
    }
    p_.manager.close();
    return ok ? 0 : 1;
}

int Runsvc::bounce(const std::string& number) {
    int32_t n = -1;
    // Text that is no number becomes -1 and is rejected below with the negatives; "abc" is logged
    // as -1, "200" as 200.
    if (!parse_i32(number.c_str(), n)) n = -1;
    if (n < 0 || n > 127) {
        log_.printf(runsvc_msg::INVALID_BOUNCE, n);
        return 1;
    }
    if (!open_service(name_)) return 1;
    const bool ok = p_.manager.control_service(BOUNCE_BASE + static_cast<uint32_t>(n));
    if (ok) {
        log_.printf(runsvc_msg::BOUNCED, n);
    } else {
        log_.printf(runsvc_msg::CONTROL_FAILED, static_cast<int>(p_.manager.last_error()));
        log_.printf(runsvc_msg::BOUNCE_FAILED, n);
    }
    p_.manager.close();
    return ok ? 0 : 1;
}

// Takes the name from the command line rather than the INI, so it can stop a service other than
// its own.
int Runsvc::kill(const std::string& name) {
    if (!open_service(name)) return 1;
    const bool ok = p_.manager.control_service(CONTROL_STOP);
    if (ok) {
        log_.printf(runsvc_msg::KILLED, name.c_str());
    } else {
        log_.printf(runsvc_msg::CONTROL_FAILED, static_cast<int>(p_.manager.last_error()));
        log_.printf(runsvc_msg::KILL_FAILED, name.c_str());
    }
    p_.manager.close();
    return ok ? 0 : 1;
}

// Arguments after the name go to the service: "-r NAME a b" passes a and b.
int Runsvc::run(const std::string& name, const std::vector<std::string>& args) {
    if (!open_service(name)) return 1;
    const bool ok = p_.manager.start_service(args);
    if (ok) {
        log_.printf(runsvc_msg::RAN, name.c_str());
    } else {
        log_.printf(runsvc_msg::START_FAILED, static_cast<int>(p_.manager.last_error()));
        log_.printf(runsvc_msg::RUN_FAILED, name.c_str());
    }
    p_.manager.close();
    return ok ? 0 : 1;
}
