// The operating system as the service sees it: processes and threads, the
// service control manager (as a client, for the command-line switches) and the
// service host (the dispatcher that runs the service and passes it controls).
// The Windows implementations pass each call to the system; the POSIX ones
// stand in for them on Linux; the in-memory ones serve the logic tests.
// Operations that can fail return false and leave an error code for
// last_error().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/last_error.h"

// What the system hands back for a started program; a slot whose process is 0
// is free.
struct ProcessInfo {
    uintptr_t process = 0;
    uintptr_t thread = 0;
    uint32_t process_id = 0;
    uint32_t thread_id = 0;
};

// The exit code a program reports while it still runs.
constexpr uint32_t STILL_ACTIVE_CODE = 259;

class Processes {
public:
    virtual ~Processes() = default;
    virtual uint32_t last_error() const = 0;

    // The running executable's full path.
    virtual bool module_path(std::string& path) = 0;
    // Whether executables carry a four-character extension (".exe") that the
    // INI and log file names replace; without one they are appended.
    virtual bool executables_have_extension() const = 0;
    // Where the log goes instead of beside the executable at module_path, the
    // directory made if missing; empty keeps it beside the executable.
    virtual std::string log_dir(const std::string& module_path) {
        (void)module_path;
        return std::string();
    }
    // The name of the calling thread's desktop, for programs that stay hidden.
    virtual std::string thread_desktop() = 0;
    // Starts a command line with handle inheritance at normal priority.
    // show_state is the window show state; an empty desktop or working
    // directory means the default one.
    virtual bool create(const std::string& command_line, const std::string& working_dir, int show_state,
                        const std::string& desktop, ProcessInfo& info) = 0;
    // Asks the program to quit (a quit message to its main thread).
    virtual void post_quit(const ProcessInfo& info) = 0;
    virtual void terminate(const ProcessInfo& info, uint32_t exit_code) = 0;
    // The program's exit code, STILL_ACTIVE_CODE while it runs.
    virtual bool exit_code(const ProcessInfo& info, uint32_t& code) = 0;
    // Lets go of the handles of a program that is stopped or has ended.
    virtual void close(const ProcessInfo& info) = 0;
    // Runs body on a thread of its own.
    virtual bool start_thread(std::function<void()> body) = 0;
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    virtual uint32_t last_error() const = 0;
    // Why the last operation failed, in words for the person at the console.
    virtual std::string error_text() const { return format_text("error code %u", last_error()); }

    // Opens the manager with all access, or with create-service access.
    virtual bool open(bool for_create) = 0;
    // An own-process service that runs path, started automatically or on demand.
    virtual bool create_service(const std::string& name, const std::string& path, bool auto_start) = 0;
    virtual bool open_service(const std::string& name) = 0;
    // These act on the service opened last.
    virtual bool delete_service() = 0;
    virtual bool control_service(uint32_t code) = 0;
    virtual bool start_service(const std::vector<std::string>& args) = 0;
    // Closes the open service and the manager.
    virtual void close() = 0;
};

struct ServiceStatus {
    uint32_t service_type = 0x30;
    uint32_t current_state = 0;
    uint32_t controls_accepted = 7;
    uint32_t win32_exit_code = 0;
    uint32_t service_exit_code = 0;
    uint32_t check_point = 0;
    uint32_t wait_hint = 0;
};

class ServiceHost {
public:
    virtual ~ServiceHost() = default;
    virtual uint32_t last_error() const = 0;
    // Why the last operation failed, in words for the person at the console.
    virtual std::string error_text() const { return format_text("error code %u", last_error()); }

    // Hands the calling thread to the dispatcher of the one service `name`: it
    // runs service_main and passes the service its controls until it reports
    // that it has stopped.
    virtual bool run_dispatcher(const std::string& name, std::function<void()> service_main) = 0;
    virtual bool register_handler(const std::string& name, std::function<void(uint32_t)> handler) = 0;
    virtual bool set_status(const ServiceStatus& status) = 0;
};

// Private profile (INI) strings: the value of key in [section] of file, or
// def, cut to fit a buffer of buffer_chars characters with its NUL.
class ProfileStrings {
public:
    virtual ~ProfileStrings() = default;
    virtual std::string get(const std::string& file, const std::string& section, const std::string& key,
                            const std::string& def, size_t buffer_chars) = 0;
};
