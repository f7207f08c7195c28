/*
 * Wraps Win32 process, service control manager, dispatcher and profile calls behind the service's
 * platform interfaces. A method that returns false leaves an error code in its object's error_,
 * and a later success does not clear it. Windows enters the service body and the control handler
 * through plain functions, so WinServiceHost keeps both callbacks and the status handle in
 * file-level variables those functions read. register_handler must therefore come before
 * set_status, which reports through the handle it stored.
 */
#include "install/win/win_service_platform.h"

#include <process.h>

#include <memory>

#include <vector>

namespace {

// Neither service callback carries a context pointer, so the callables wait here and must be set
// before Windows can call in.
std::function<void()> service_main_body;
std::function<void(uint32_t)> control_handler;
SERVICE_STATUS_HANDLE status_handle = nullptr;

void WINAPI service_main_entry(DWORD, LPSTR*) { service_main_body(); }
void WINAPI control_entry(DWORD code) { control_handler(code); }

// Takes ownership of the heap copy made by start_thread, which is freed when the body has
// returned.
void __cdecl thread_entry(void* body) {
    std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(body));
    (*run)();
}

HANDLE handle_of(uintptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

bool WinProcesses::fail() {
    error_ = GetLastError();
    return false;
}

bool WinProcesses::module_path(std::string& path) {
    char buf[500];
    const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    if (n == 0) return fail();
    path.assign(buf, n);
    return true;
}

// A failed query gives an empty name and leaves error_ untouched; passed on to create, an empty
// name sets no desktop.
std::string WinProcesses::thread_desktop() {
    char name[500] = "";
    DWORD needed = 0;
    if (!GetUserObjectInformationA(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, name, sizeof name, &needed))
        return std::string();
    return name;
}

bool WinProcesses::create(const std::string& command_line, const std::string& working_dir, int show_state,
                          const std::string& desktop, ProcessInfo& info) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show_state);
    // lpDesktop is a non-const pointer, hence the writable, terminated copy. It must outlive the
    // CreateProcessA call.
    std::vector<char> desktop_name(desktop.begin(), desktop.end());
    desktop_name.push_back('\0');
    if (!desktop.empty()) startup.lpDesktop = desktop_name.data();
    std::vector<char> command(command_line.begin(), command_line.end());
    command.push_back('\0');
    PROCESS_INFORMATION pi{};
    // With no separate application name, the program is the first token of the command line, so a
    // path with blanks needs quotes there. TRUE lets the child inherit the inheritable handles.
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                        working_dir.empty() ? nullptr : working_dir.c_str(), &startup, &pi))
        return fail();
    // Both handles now belong to the caller, who gives them back through close.
    info = ProcessInfo{reinterpret_cast<uintptr_t>(pi.hProcess), reinterpret_cast<uintptr_t>(pi.hThread),
                       pi.dwProcessId, pi.dwThreadId};
    return true;
}

// Reaches only the message queue of the process's first thread and does not wait for it to end.
void WinProcesses::post_quit(const ProcessInfo& info) { PostThreadMessageA(info.thread_id, WM_QUIT, 0, 0); }

void WinProcesses::terminate(const ProcessInfo& info, uint32_t exit_code) {
    TerminateProcess(handle_of(info.process), exit_code);
}

// Succeeds for a running process too; Windows then reports the code 259, STILL_ACTIVE.
bool WinProcesses::exit_code(const ProcessInfo& info, uint32_t& code) {
    DWORD value = 0;
    if (!GetExitCodeProcess(handle_of(info.process), &value)) return fail();
    code = value;
    return true;
}

// Zero handles are skipped, but info is const and keeps its values, so call this once for each
// successful create.
void WinProcesses::close(const ProcessInfo& info) {
    if (info.thread) CloseHandle(handle_of(info.thread));
    if (info.process) CloseHandle(handle_of(info.process));
}

bool WinProcesses::start_thread(std::function<void()> body) {
    auto* owned = new std::function<void()>(std::move(body));
    if (_beginthread(thread_entry, 0, owned) == static_cast<uintptr_t>(-1)) {
        // No thread took the body over, so it is freed here.
        delete owned;
        return fail();
    }
    return true;
}

bool WinServiceManager::fail() {
    error_ = GetLastError();
    return false;
}

bool WinServiceManager::open(bool for_create) {
    // Creating a service needs only the narrower right; the other operations ask for full access.
    manager_ = OpenSCManagerA(nullptr, nullptr, for_create ? SC_MANAGER_CREATE_SERVICE : SC_MANAGER_ALL_ACCESS);
    return manager_ ? true : fail();
}

bool WinServiceManager::create_service(const std::string& name, const std::string& path, bool auto_start) {
    // Quoted, so that a path with blanks cannot be read as a shorter program
    // followed by arguments.
    const std::string quoted = "\"" + path + "\"";
    const SC_HANDLE service = CreateServiceA(manager_, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                             SERVICE_WIN32_OWN_PROCESS,
                                             auto_start ? SERVICE_AUTO_START : SERVICE_DEMAND_START,
                                             SERVICE_ERROR_NORMAL, quoted.c_str(), nullptr, nullptr, nullptr,
                                             nullptr, nullptr);
    if (!service) return fail();
    CloseServiceHandle(service);
    return true;
}

bool WinServiceManager::open_service(const std::string& name) {
    service_ = OpenServiceA(manager_, name.c_str(), SERVICE_ALL_ACCESS);
    return service_ ? true : fail();
}

// Windows only marks the service for deletion; it goes once it has stopped and the open handles to
// it are closed.
bool WinServiceManager::delete_service() { return DeleteService(service_) ? true : fail(); }

bool WinServiceManager::control_service(uint32_t code) {
    SERVICE_STATUS status{};
    return ControlService(service_, code, &status) ? true : fail();
}

bool WinServiceManager::start_service(const std::vector<std::string>& args) {
    // The pointers borrow from args, which outlives the call.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return StartServiceA(service_, static_cast<DWORD>(argv.size()), argv.empty() ? nullptr : argv.data()) ? true
                                                                                                           : fail();
}

void WinServiceManager::close() {
    if (service_) CloseServiceHandle(service_);
    if (manager_) CloseServiceHandle(manager_);
    service_ = manager_ = nullptr;
}

// Blocks while the service runs: Windows calls the body on another thread, and this returns after
// the service has stopped.
bool WinServiceHost::run_dispatcher(const std::string& name, std::function<void()> service_main) {
    service_main_body = std::move(service_main);
    std::vector<char> service_name(name.begin(), name.end());
    service_name.push_back('\0');
    SERVICE_TABLE_ENTRYA table[] = {{service_name.data(), service_main_entry}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherA(table)) {
        error_ = GetLastError();
        return false;
    }
    return true;
}

bool WinServiceHost::register_handler(const std::string& name, std::function<void(uint32_t)> handler) {
    // Stored before registering, because a control code may arrive as soon as the registration
    // stands.
    control_handler = std::move(handler);
    status_handle = RegisterServiceCtrlHandlerA(name.c_str(), control_entry);
    if (!status_handle) {
        error_ = GetLastError();
        return false;
    }
    return true;
}

bool WinServiceHost::set_status(const ServiceStatus& s) {
    SERVICE_STATUS status{s.service_type, s.current_state,     s.controls_accepted, s.win32_exit_code,
                          s.service_exit_code, s.check_point, s.wait_hint};
    if (!SetServiceStatus(status_handle, &status)) {
        error_ = GetLastError();
        return false;
    }
    return true;
}

std::string WinProfile::get(const std::string& file, const std::string& section, const std::string& key,
                            const std::string& def, size_t buffer_chars) {
    // A size of zero still gets one character for the terminator. A size of 10 returns at most 9
    // characters; longer values are cut.
    std::vector<char> buf(buffer_chars ? buffer_chars : 1);
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf.data(),
                                             static_cast<DWORD>(buf.size()), file.c_str());
    return std::string(buf.data(), n);
}
