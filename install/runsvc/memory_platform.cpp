/*
 * Keeps processes, services and status reports in containers, so that a caller can both drive the
 * service and look at what it did. Process handles from create key the exit_codes map, which
 * running, terminate, exit_code and close share. Nothing runs by itself: thread bodies wait in
 * threads until somebody calls them, and run_dispatcher calls the service's main function
 * directly.
 */
#include "install/runsvc/memory_platform.h"

namespace {

constexpr uint32_t ERROR_INVALID_HANDLE_CODE = 6;
constexpr uint32_t ERROR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr uint32_t ERROR_SERVICE_EXISTS = 1073;

// Leaves error alone when no failure is set for the operation, so last_error keeps the code of an
// earlier failure.
bool failing_in(const std::map<std::string, uint32_t>& failures, const char* operation, uint32_t& error) {
    const auto it = failures.find(operation);
    if (it == failures.end()) return false;
    error = it->second;
    return true;
}

}  // namespace

// A process that was closed has no entry any more and counts as not running.
bool MemoryProcesses::running(uintptr_t process) const {
    const auto it = exit_codes.find(process);
    return it != exit_codes.end() && it->second == STILL_ACTIVE_CODE;
}

bool MemoryProcesses::create(const std::string& command_line, const std::string& working_dir, int show_state,
                             const std::string& desktop_name, ProcessInfo& info) {
    // The command line has to match exactly. A refused start takes no handle and is not added to
    // started.
    const auto fail = failing_commands.find(command_line);
    if (fail != failing_commands.end()) {
        error_ = fail->second;
        return false;
    }
    const uintptr_t process = next_;
    next_ += 0x10;
    // Handles start at 0x100 and go up by 0x10: the first process is 256 with thread 260, the
    // second 272 with 276. The numbers in events are these, in decimal.
    info = ProcessInfo{process, process + 4, static_cast<uint32_t>(process), static_cast<uint32_t>(process + 4)};
    started.push_back({command_line, working_dir, show_state, desktop_name, process});
    exit_codes[process] = STILL_ACTIVE_CODE;
    return true;
}

void MemoryProcesses::post_quit(const ProcessInfo& info) { events.push_back("quit " + std::to_string(info.process)); }

void MemoryProcesses::terminate(const ProcessInfo& info, uint32_t exit_code) {
    events.push_back("terminate " + std::to_string(info.process) + " " + std::to_string(exit_code));
    // A program that has already ended keeps its own exit code, and a closed one does not get an
    // entry again; the event above is recorded in both cases.
    if (running(info.process)) exit_codes[info.process] = exit_code;
}

bool MemoryProcesses::exit_code(const ProcessInfo& info, uint32_t& code) {
    const auto it = exit_codes.find(info.process);
    if (exit_code_error || it == exit_codes.end()) {
        // A forced error goes before the one for an unknown handle, so it shows even for a process
        // that exists.
        error_ = exit_code_error ? exit_code_error : ERROR_INVALID_HANDLE_CODE;
        return false;
    }
    code = it->second;
    return true;
}

void MemoryProcesses::close(const ProcessInfo& info) {
    events.push_back("close " + std::to_string(info.process));
    exit_codes.erase(info.process);
}

bool MemoryProcesses::start_thread(std::function<void()> body) {
    if (thread_error) {
        error_ = thread_error;
        return false;
    }
    threads.push_back(std::move(body));
    return true;
}

bool MemoryServiceManager::failing(const char* operation) { return failing_in(failures, operation, error_); }

bool MemoryServiceManager::open(bool for_create) {
    // Opening to create fails under a name of its own, so either kind of opening can be refused
    // separately.
    if (failing(for_create ? "open_for_create" : "open")) return false;
    open_ = true;
    return true;
}

bool MemoryServiceManager::create_service(const std::string& name, const std::string& path, bool auto_start) {
    if (failing("create_service")) return false;
    // The comma stores the code first and then returns false.
    if (!open_) return error_ = ERROR_INVALID_HANDLE_CODE, false;
    if (services.count(name)) return error_ = ERROR_SERVICE_EXISTS, false;
    services[name] = {path, auto_start};
    return true;
}

bool MemoryServiceManager::open_service(const std::string& name) {
    if (failing("open_service")) return false;
    if (!services.count(name)) return error_ = ERROR_SERVICE_DOES_NOT_EXIST, false;
    service_ = name;
    return true;
}

bool MemoryServiceManager::delete_service() {
    if (failing("delete_service")) return false;
    services.erase(service_);
    return true;
}

bool MemoryServiceManager::control_service(uint32_t code) {
    // The call is noted before the failure check, so refused controls appear in calls too;
    // start_service does the same.
    calls.push_back("control " + service_ + " " + std::to_string(code));
    return !failing("control_service");
}

bool MemoryServiceManager::start_service(const std::vector<std::string>& args) {
    std::string call = "start " + service_;
    for (const auto& a : args) call += " " + a;
    calls.push_back(call);
    return !failing("start_service");
}

bool MemoryServiceHost::failing(const char* operation) { return failing_in(failures, operation, error_); }

bool MemoryServiceHost::run_dispatcher(const std::string& name, std::function<void()> service_main) {
    if (failing("run_dispatcher")) return false;
    dispatched = name;
    // Runs on the caller's thread, so run_dispatcher returns once the service's main function has.
    service_main();
    return true;
}

bool MemoryServiceHost::register_handler(const std::string& name, std::function<void(uint32_t)> handler) {
    if (failing("register_handler")) return false;
    registered = name;
    handler_ = std::move(handler);
    return true;
}

bool MemoryServiceHost::set_status(const ServiceStatus& status) {
    // A report counts as made even when set_status is set to fail.
    reported.push_back(status);
    return !failing("set_status");
}
