// The process-supervising service: starts the programs its INI file names when
// the service starts, stops them when it stops, restarts those that exit when
// asked to, and bounces single programs on custom control codes. The command
// line installs, removes, bounces, kills and runs services.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "install/common/debug_output.h"
#include "install/runsvc/service_log.h"
#include "install/runsvc/service_platform.h"

// What tells the builds of the service apart.
struct RunsvcBuild {
    const char* name;  // the default service name
    bool auto_start;   // installed to start automatically rather than on demand
};

struct RunsvcPlatform {
    Processes& processes;
    ServiceManager& manager;
    ServiceHost& host;
    ProfileStrings& profile;
    DebugOutput& out;
};

constexpr int SLOT_COUNT = 127;
constexpr uint32_t BOUNCE_BASE = 128;   // control code of "bounce program 0"
constexpr uint32_t BOUNCE_ALL = 255;    // stop every program, then start them all
constexpr size_t PROFILE_CHARS = 500;   // every INI value is read into this many characters
constexpr size_t MODULE_PATH_CHARS = 500;

// The largest value each INI number may take; a larger one is logged and taken
// as this. A minute bounds each wait of a start or stop, so that a stop never
// waits long on one program; a week bounds the monitor's interval.
constexpr int64_t MAX_PAUSE_MS = 60'000;
constexpr int64_t MAX_CHECK_MINUTES = 7 * 24 * 60;
constexpr int64_t MAX_CHECK_SECONDS = MAX_CHECK_MINUTES * 60;

// Service control codes and states.
constexpr uint32_t CONTROL_STOP = 1;
constexpr uint32_t CONTROL_PAUSE = 2;
constexpr uint32_t CONTROL_CONTINUE = 3;
constexpr uint32_t CONTROL_INTERROGATE = 4;
constexpr uint32_t CONTROL_SHUTDOWN = 5;
constexpr uint32_t STATE_STOPPED = 1;
constexpr uint32_t STATE_START_PENDING = 2;
constexpr uint32_t STATE_RUNNING = 4;
constexpr uint32_t STATE_PAUSED = 7;

class Runsvc {
public:
    Runsvc(const RunsvcBuild& build, const RunsvcPlatform& platform) : build_(build), p_(platform) {}

    // The whole program: arguments without the program name; returns the exit status.
    int main(const std::vector<std::string>& args);

    // The service's own pieces, as the dispatcher and the monitor drive them.
    void service_main();
    void control(uint32_t code);
    // Seconds between two checks of the programs; below 1 the monitor does not run.
    int64_t monitor_interval_seconds();
    // The monitor thread's body: returns at once when the interval is below 1.
    void monitor();
    // One round of the monitor: restarts the programs that have ended and may restart.
    void check_processes();

    const ProcessInfo& slot(int n) const { return slots_[static_cast<size_t>(n)]; }
    const ServiceStatus& status() const { return status_; }
    const std::string& service_name() const { return name_; }
    const std::string& ini_path() const { return ini_; }
    const std::string& log_path() const { return log_.path(); }

private:
    bool set_paths();
    std::string setting(int slot, const char* key, const char* def);
    // A number of the INI, bounded above by max (a larger value is logged).
    int64_t setting_number(int slot, const char* key, const char* def, int64_t max);
    // Slot operations; the caller holds slots_lock_.
    bool start_program(int n);
    void stop_program(int n);
    void stop_all();
    void report_status();

    int install();
    int remove();
    int restart_own();
    int bounce(const std::string& number);
    int kill(const std::string& name);
    int run(const std::string& name, const std::vector<std::string>& args);
    bool open_manager(bool for_create);
    bool open_service(const std::string& name);

    RunsvcBuild build_;
    RunsvcPlatform p_;
    ServiceLog log_;
    std::string module_;
    std::string ini_;
    std::string name_;
    ServiceStatus status_;
    // Whether the service took its controls; a run that could not is a failure.
    bool registered_ = false;
    // The monitor and the control handler both start and stop programs; one
    // acts on the table at a time, so a bounced program is never started twice.
    std::mutex slots_lock_;
    std::array<ProcessInfo, SLOT_COUNT> slots_{};
};
