// Everything the service writes to its log and the console, in one place.
// Format texts are macros so that the compiler checks their arguments.
#pragma once

// Console
#define MSG_INVALID_MODULE "Invalid module file name: %s\r\n"

// Start-up
#define MSG_MODULE_PATH "Module file name: %s"
#define MSG_INI_PATH "INI file name: %s"
#define MSG_LOG_PATH "Log file name: %s"
#define MSG_SERVICE_NAME "Service name: %s"
#define MSG_BEGINTHREAD_FAILED "_beginthread failed, error code = %d"
#define MSG_DISPATCHER_FAILED "StartServiceCtrlDispatcher failed, error code = %d"

// Switches
#define MSG_INSTALLED "Service %s installed"
#define MSG_CREATE_FAILED "Failed to create service %s, error code = %d"
#define MSG_REMOVED "Service %s removed"
#define MSG_DELETE_FAILED "Failed to delete service %s"
#define MSG_BOUNCED "Bounced process %d"
#define MSG_BOUNCE_FAILED "Failed to bounce process %d"
#define MSG_INVALID_BOUNCE "Invalid argument to BounceProcess: %d"
#define MSG_KILLED "Killed service %s"
#define MSG_KILL_FAILED "Failed to kill service %s"
#define MSG_RAN "Ran service %s"
#define MSG_RUN_FAILED "Failed to run service %s"
#define MSG_OPEN_MANAGER_FAILED "OpenSCManager failed, error code = %d"
#define MSG_OPEN_SERVICE_FAILED "OpenService failed, error code = %d"
#define MSG_CONTROL_FAILED "ControlService failed, error code = %d"
#define MSG_START_FAILED "StartService failed, error code = %d"

// The service
#define MSG_REGISTER_FAILED "RegisterServiceCtrlHandler failed, error code = %d"
#define MSG_SET_STATUS_FAILED "SetServiceStatus failed, error code = %d"
#define MSG_UNRECOGNIZED "Unrecognized opcode %d"
#define MSG_PROGRAM_FAILED "Failed to start program '%s', error code = %d"
#define MSG_EXIT_CODE_FAILED "GetExitCodeProcess failed, error code = %d"
#define MSG_RESTARTED "Restarted process %d"

// The log's time stamp line (month, day, year, hour, minute, second) and the
// indent of the message under it.
#define LOG_STAMP "%02d/%02d/%04d, %02d:%02d:%02d\n"
#define LOG_INDENT "    "
