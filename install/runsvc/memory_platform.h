// The service's platform in memory, behaving as the system does where the
// service can tell: programs run until told otherwise (exit code 259), a quit
// request comes before termination, controls reach the registered handler, and
// any operation can be made to fail with a chosen code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "install/runsvc/service_platform.h"

class MemoryProcesses : public Processes {
public:
    struct Started {
        std::string command_line;
        std::string working_dir;
        int show_state;
        std::string desktop;
        uintptr_t process;
    };

    std::string module = "C:\\Services\\runsvc2.exe";
    bool extensions = true;
    std::string log_dir_for;  // what log_dir answers
    std::string desktop = "Service-0x0-3e7$\\Default";
    std::map<std::string, uint32_t> failing_commands;  // command line -> CreateProcess error
    uint32_t thread_error = 0;                          // non-zero: starting a thread fails
    uint32_t exit_code_error = 0;                       // non-zero: asking for exit codes fails

    std::vector<Started> started;
    std::vector<std::string> events;  // "quit <process>", "terminate <process> <code>", "close <process>"
    std::vector<std::function<void()>> threads;

    // The program in `process` ends with `code`.
    void end(uintptr_t process, uint32_t code) { exit_codes[process] = code; }
    bool running(uintptr_t process) const;

    uint32_t last_error() const override { return error_; }
    bool module_path(std::string& path) override {
        path = module;
        return true;
    }
    bool executables_have_extension() const override { return extensions; }
    std::string log_dir(const std::string&) override { return log_dir_for; }
    std::string thread_desktop() override { return desktop; }
    bool create(const std::string& command_line, const std::string& working_dir, int show_state,
                const std::string& desktop_name, ProcessInfo& info) override;
    void post_quit(const ProcessInfo& info) override;
    void terminate(const ProcessInfo& info, uint32_t exit_code) override;
    bool exit_code(const ProcessInfo& info, uint32_t& code) override;
    void close(const ProcessInfo& info) override;
    bool start_thread(std::function<void()> body) override;

    std::map<uintptr_t, uint32_t> exit_codes;

private:
    uint32_t error_ = 0;
    uintptr_t next_ = 0x100;
};

class MemoryServiceManager : public ServiceManager {
public:
    struct Service {
        std::string path;
        bool auto_start;
    };
    std::map<std::string, Service> services;
    std::map<std::string, uint32_t> failures;  // operation name -> error
    std::vector<std::string> calls;            // "control NAME CODE", "start NAME ARGS..."

    uint32_t last_error() const override { return error_; }
    bool open(bool for_create) override;
    bool create_service(const std::string& name, const std::string& path, bool auto_start) override;
    bool open_service(const std::string& name) override;
    bool delete_service() override;
    bool control_service(uint32_t code) override;
    bool start_service(const std::vector<std::string>& args) override;
    void close() override { open_ = false, service_.clear(); }

private:
    bool failing(const char* operation);
    uint32_t error_ = 0;
    bool open_ = false;
    std::string service_;
};

class MemoryServiceHost : public ServiceHost {
public:
    std::map<std::string, uint32_t> failures;  // operation name -> error
    std::string dispatched;                    // the name given to the dispatcher
    std::string registered;                    // the name the handler was registered under
    std::vector<ServiceStatus> reported;

    // Passes a control code to the registered handler, as the manager would.
    void send(uint32_t code) { handler_(code); }

    uint32_t last_error() const override { return error_; }
    bool run_dispatcher(const std::string& name, std::function<void()> service_main) override;
    bool register_handler(const std::string& name, std::function<void(uint32_t)> handler) override;
    bool set_status(const ServiceStatus& status) override;

private:
    bool failing(const char* operation);
    uint32_t error_ = 0;
    std::function<void(uint32_t)> handler_;
};
