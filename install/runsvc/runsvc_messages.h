// Everything the service writes to its log and the console, in one place. Typed texts, not macros: they keep to
// their namespace, and the compiler still checks printf arguments against them.
#pragma once

namespace runsvc_msg {

// Console
inline constexpr char INVALID_MODULE[] = "Invalid module file name: %s\r\n";
// Standard error: a service that cannot run, or a manager that cannot be reached.
inline constexpr char CANNOT_RUN[] = "runsvc: service %s cannot run: %s\n";
inline constexpr char NO_MANAGER[] = "runsvc: %s\n";

// Start-up
inline constexpr char MODULE_PATH[] = "Module file name: %s";
inline constexpr char INI_PATH[] = "INI file name: %s";
inline constexpr char LOG_PATH[] = "Log file name: %s";
inline constexpr char SERVICE_NAME[] = "Service name: %s";
inline constexpr char BEGINTHREAD_FAILED[] = "_beginthread failed, error code = %d";
inline constexpr char DISPATCHER_FAILED[] = "StartServiceCtrlDispatcher failed, error code = %d";

// Switches
inline constexpr char INSTALLED[] = "Service %s installed";
inline constexpr char CREATE_FAILED[] = "Failed to create service %s, error code = %d";
inline constexpr char REMOVED[] = "Service %s removed";
inline constexpr char DELETE_FAILED[] = "Failed to delete service %s";
inline constexpr char BOUNCED[] = "Bounced process %d";
inline constexpr char BOUNCE_FAILED[] = "Failed to bounce process %d";
inline constexpr char INVALID_BOUNCE[] = "Invalid argument to BounceProcess: %d";
inline constexpr char KILLED[] = "Killed service %s";
inline constexpr char KILL_FAILED[] = "Failed to kill service %s";
inline constexpr char RAN[] = "Ran service %s";
inline constexpr char RUN_FAILED[] = "Failed to run service %s";
inline constexpr char OPEN_MANAGER_FAILED[] = "OpenSCManager failed, error code = %d";
inline constexpr char OPEN_SERVICE_FAILED[] = "OpenService failed, error code = %d";
inline constexpr char CONTROL_FAILED[] = "ControlService failed, error code = %d";
inline constexpr char START_FAILED[] = "StartService failed, error code = %d";

// The service
inline constexpr char REGISTER_FAILED[] = "RegisterServiceCtrlHandler failed, error code = %d";
inline constexpr char SET_STATUS_FAILED[] = "SetServiceStatus failed, error code = %d";
inline constexpr char UNRECOGNIZED[] = "Unrecognized opcode %d";
inline constexpr char PROGRAM_FAILED[] = "Failed to start program '%s', error code = %d";
inline constexpr char EXIT_CODE_FAILED[] = "GetExitCodeProcess failed, error code = %d";
inline constexpr char RESTARTED[] = "Restarted process %d";
inline constexpr char OUT_OF_RANGE[] = "[%s] %s=%s is above %lld; %lld is used";

// The log's time stamp line (month, day, year, hour, minute, second) and the
// message indented under it.
inline constexpr char LOG_STAMP[] = "%02d/%02d/%04d, %02d:%02d:%02d\n";
inline constexpr char LOG_MESSAGE[] = "    %s\n";

}  // namespace runsvc_msg
