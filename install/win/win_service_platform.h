// The service's platform on Windows: processes and threads, the service
// control manager, the service dispatcher and the private profile functions.
#pragma once

#include <windows.h>

#include "install/runsvc/service_platform.h"

// Only fail() writes error_, so last_error() is meaningful just after a method returned false.
// thread_desktop() reports failure by an empty string instead.
class WinProcesses : public Processes {
public:
    uint32_t last_error() const override { return error_; }
    bool module_path(std::string& path) override;
    bool executables_have_extension() const override { return true; }
    std::string thread_desktop() override;
    bool create(const std::string& command_line, const std::string& working_dir, int show_state,
                const std::string& desktop, ProcessInfo& info) override;
    void post_quit(const ProcessInfo& info) override;
    void terminate(const ProcessInfo& info, uint32_t exit_code) override;
    bool exit_code(const ProcessInfo& info, uint32_t& code) override;
    void close(const ProcessInfo& info) override;
    bool start_thread(std::function<void()> body) override;

private:
    bool fail();
    uint32_t error_ = 0;
};

// Holds one manager and at most one service handle. open() comes first, then create_service() or
// open_service(); deleting, controlling and starting act on the service that open_service()
// opened.
class WinServiceManager : public ServiceManager {
public:
    // close() nulls both handles, so an earlier explicit call does no harm here.
    ~WinServiceManager() override { close(); }
    uint32_t last_error() const override { return error_; }
    bool open(bool for_create) override;
    bool create_service(const std::string& name, const std::string& path, bool auto_start) override;
    bool open_service(const std::string& name) override;
    bool delete_service() override;
    bool control_service(uint32_t code) override;
    bool start_service(const std::vector<std::string>& args) override;
    void close() override;

private:
    bool fail();
    SC_HANDLE manager_ = nullptr;
    // Not set by create_service(), which closes its own handle; call open_service() before using
    // the new service.
    SC_HANDLE service_ = nullptr;
    uint32_t error_ = 0;
};

// The dispatcher calls plain functions, so there is one host per process.
class WinServiceHost : public ServiceHost {
public:
    uint32_t last_error() const override { return error_; }
    bool run_dispatcher(const std::string& name, std::function<void()> service_main) override;
    bool register_handler(const std::string& name, std::function<void(uint32_t)> handler) override;
    // Needs a successful register_handler() first, as the status goes out through its handle.
    bool set_status(const ServiceStatus& status) override;

private:
    uint32_t error_ = 0;
};

// Keeps no error: a missing file, section or key simply yields def, cut to the buffer like a found
// value.
class WinProfile : public ProfileStrings {
public:
    std::string get(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& def, size_t buffer_chars) override;
};
