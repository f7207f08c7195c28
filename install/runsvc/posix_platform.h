// The service's platform on Linux. Programs are started without a shell from
// their command line split as Windows splits it, asked to quit with SIGTERM
// and terminated with SIGKILL. A small control directory stands in for the
// service control manager: installing writes NAME.service there (the program
// to run), a running service listens on NAME.sock for control codes, and
// starting a service runs its program detached.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

#include "install/runsvc/service_platform.h"

// The control directory: $RUNSVC_CONTROL_DIR, else $XDG_RUNTIME_DIR/runsvc,
// else /tmp/runsvc-UID.
std::string control_dir();

// Where an installed runsvc logs: nowhere special (empty) for one beside its
// programs; else the log directory its service manager gives it
// ($LOGS_DIRECTORY), else /var/log for root and the user's state directory
// ($XDG_STATE_HOME, else ~/.local/state) under runsvc/ for anyone else.
// A runsvc counts as installed in the system's program directories (also
// under a staging root, such as an unpacked package).
std::string installed_log_dir(const std::string& module_path, bool root, const char* logs_directory,
                              const char* xdg_state_home, const char* home);

// Splits a command line into arguments: blanks separate them, double quotes
// group (a quote is written \"), backslashes are otherwise literal.
std::vector<std::string> split_command_line(const std::string& command_line);

class PosixProcesses : public Processes {
public:
    uint32_t last_error() const override { return error_; }
    bool module_path(std::string& path) override;
    bool executables_have_extension() const override { return false; }
    std::string log_dir(const std::string& module_path) override;
    std::string thread_desktop() override { return std::string(); }
    bool create(const std::string& command_line, const std::string& working_dir, int show_state,
                const std::string& desktop, ProcessInfo& info) override;
    void post_quit(const ProcessInfo& info) override;
    void terminate(const ProcessInfo& info, uint32_t exit_code) override;
    bool exit_code(const ProcessInfo& info, uint32_t& code) override;
    void close(const ProcessInfo& info) override;
    bool start_thread(std::function<void()> body) override;

private:
    // A started program until its slot lets go of it. The slot holds a handle
    // that is never reused: once the program is reaped its process id may
    // belong to someone else, who must not be signalled in its stead.
    struct Child {
        pid_t pid;
        bool ended;
        uint32_t code;
    };
    // Reaps every program as it ends, whether or not its slot restarts it, so
    // that none lingers as a zombie while the service runs.
    void reap();
    // Records how the reaped program pid ended; the caller holds lock_.
    void ended(pid_t pid, int status);
    Child* find(const ProcessInfo& info);

    std::mutex lock_;
    std::condition_variable started_;
    std::map<uintptr_t, Child> children_;
    uintptr_t next_handle_ = 1;
    uint64_t starts_ = 0;  // programs started so far
    bool reaping_ = false;
    uint32_t error_ = 0;
};

class PosixServiceManager : public ServiceManager {
public:
    uint32_t last_error() const override { return error_; }
    std::string error_text() const override { return why_; }
    bool open(bool for_create) override;
    bool create_service(const std::string& name, const std::string& path, bool auto_start) override;
    bool open_service(const std::string& name) override;
    bool delete_service() override;
    bool control_service(uint32_t code) override;
    bool start_service(const std::vector<std::string>& args) override;
    void close() override { service_.clear(); }

private:
    bool fail(int error);
    std::string dir_;
    std::string service_;
    uint32_t error_ = 0;
    std::string why_;
};

// Runs the service in the foreground: SIGTERM and SIGINT stop it, and control
// codes arrive on its socket in the control directory.
class PosixServiceHost : public ServiceHost {
public:
    uint32_t last_error() const override { return error_; }
    std::string error_text() const override { return why_; }
    bool run_dispatcher(const std::string& name, std::function<void()> service_main) override;
    bool register_handler(const std::string& name, std::function<void(uint32_t)> handler) override;
    bool set_status(const ServiceStatus& status) override;

private:
    bool fail(int error);
    void close_listener();
    uint32_t error_ = 0;
    std::string why_;
    int listener_ = -1;
    std::string socket_path_;
    std::function<void(uint32_t)> handler_;
    uint32_t state_ = 0;
};
