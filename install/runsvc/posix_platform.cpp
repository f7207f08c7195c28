/*
 * Runs the service on Linux, with one private control directory as the meeting point.
 * PosixServiceManager is the client's side: after open and open_service it keeps NAME.service
 * records there and talks to a running service over NAME.sock. PosixServiceHost is the service's
 * side: run_dispatcher calls the service's main function, which has to call register_handler to
 * create that socket, and then passes control codes and stop signals to the handler until the
 * state is stopped. PosixProcesses starts programs and collects their exit codes; its reaper
 * thread and its callers share children_ under lock_.
 */
#include "install/runsvc/posix_platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "common/last_error.h"
#include "common/sleep.h"
#include "install/runsvc/service.h"

namespace {

// How long a client waits for a service to answer a control or to come up.
constexpr int CONTROL_TIMEOUT_MS = 60'000;
// How long the service waits for a connected client to send its control code:
// a client sends it as soon as it connects, and while the service waits it
// serves neither other clients nor a stop signal.
constexpr int CLIENT_REQUEST_MS = 2'000;
// Polling every 20 ms for 10 s gives start_service at most 500 tries.
constexpr int START_TIMEOUT_MS = 10'000;
constexpr int START_POLL_MS = 20;

// The signals that stop a service running in the foreground.
sigset_t stop_signals() {
    // start_thread and run_dispatcher must block the same set: a signal left open in one thread
    // could be delivered there and end the process instead of reaching the signalfd.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// Service names become file names in the control directory.
bool valid_name(const std::string& name) {
    // A slash would let the name lead out of the control directory.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Makes the control directory, or checks that the one there is ours alone.
// Returns 0, or an errno value with why in words.
int ensure_dir(const std::string& dir, std::string& why) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = format_text("cannot make the control directory %s: %s", dir.c_str(), std::strerror(errno));
        return errno;
    }
    struct stat st;
    // lstat looks at a symbolic link itself, so a link planted under this name is refused as no
    // directory instead of being followed.
    if (lstat(dir.c_str(), &st) != 0) {
        why = format_text("cannot use the control directory %s: %s", dir.c_str(), std::strerror(errno));
        return errno;
    }
    // The permission test looks at the bits of group and others: 0755 & 077 is 055 and is refused,
    // 0700 & 077 is 0 and passes.
    if (!S_ISDIR(st.st_mode))
        why = format_text("the control directory %s is not a directory", dir.c_str());
    else if (st.st_uid != geteuid())
        why = format_text("the control directory %s belongs to another user", dir.c_str());
    else if (st.st_mode & 077)
        why = format_text("the control directory %s is open to other users (mode %04o); it must be private (0700)",
                          dir.c_str(), static_cast<unsigned>(st.st_mode & 07777));
    else
        return 0;
    // The three refusals share one code; the caller tells them apart by the words in why.
    return EACCES;
}

bool fill_address(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, not just fit, so that the zeroed buffer leaves a NUL
    // after it. With Linux's 108 bytes the longest path is 107.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

// A connected socket to path, or -1 with errno.
int connect_to(const std::string& path) {
    sockaddr_un addr;
    if (!fill_address(path, addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // close can change errno, so the reason for the failed connect is put aside and set again.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// A successful connect shows that a process is listening, whereas a socket file left behind
// refuses. The probe sends nothing, and the dispatcher drops it when it reads end of file.
bool listening(const std::string& path) {
    const int fd = connect_to(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Reads exactly n bytes within timeout_ms; false on end of file, error or time-out (errno set).
bool read_within(int fd, void* buf, size_t n, int timeout_ms) {
    auto* p = static_cast<char*>(buf);
    while (n) {
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // Neither a time-out nor an end of file sets errno, so both get a value here for
            // control_service to report.
            if (ready == 0) errno = ETIMEDOUT;
            return false;
        }
        const ssize_t got = read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = ECONNRESET;
            return false;
        }
        // A stream may hand over fewer bytes than asked for; the loop goes on with the rest.
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137, the number a shell shows.
uint32_t exit_status(int status) {
    if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<uint32_t>(WTERMSIG(status));
    return 0;
}

// Starts argv[0] with argv, found on PATH as a shell would. A detached program
// gets a session of its own and no terminal; the others get a process group of
// their own, so that a terminal's signals reach only the service, which stops
// them itself. Returns the process id, or -1 with errno (the child's own exec
// or chdir failure included).
pid_t spawn(const std::vector<std::string>& args, const std::string& dir, bool detach) {
    if (args.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<char*> argv;
    // The pointers lead into args, which outlives their use; execvp takes non-const pointers but
    // does not write through them.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int report[2];
    // Both ends close on exec. A successful exec therefore shows as end of file in the parent,
    // while a failure arrives as the child's errno.
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        errno = error;
        return -1;
    }
    if (pid == 0) {
        // The signal mask passes through fork and exec. Without this reset, a program started from
        // a thread that blocks the stop signals could not be stopped with SIGTERM.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (detach) {
            setsid();
            const int null_fd = open("/dev/null", O_RDWR);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        } else {
            setpgid(0, 0);
        }
        // An empty dir keeps the current directory. execvp returns only on failure, so the line
        // below is reached with the errno of either chdir or exec.
        if (dir.empty() || chdir(dir.c_str()) == 0) execvp(argv[0], argv.data());
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        // _exit leaves out the exit handlers and stdio buffers the child copied from the parent,
        // which would otherwise run or be written twice.
        _exit(127);
    }
    ::close(report[1]);
    // The parent has closed its own write end by now; with that end open, the read would wait for
    // an end of file that cannot come.
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A whole int means the child failed before running the program. It is reaped here, since the
    // caller gets no process id to wait for.
    if (got == sizeof error) {
        waitpid(pid, nullptr, 0);
        errno = error;
        return -1;
    }
    return pid;
}

}  // namespace

// A variable set to the empty string counts as unset. With neither set, user 1000 gets
// /tmp/runsvc-1000. Client and service work this out separately, so they meet only if both see the
// same values.
std::string control_dir() {
    if (const char* dir = std::getenv("RUNSVC_CONTROL_DIR"); dir && *dir) return dir;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) return std::string(run) + "/runsvc";
    return "/tmp/runsvc-" + std::to_string(geteuid());
}

// Blanks outside quotes separate arguments, and quotes are dropped: run "a b" "" gives run, a b
// and an empty argument. has_arg is what keeps that last one, since arg alone cannot tell an empty
// argument from none. A quote left open runs to the end of the line.
std::vector<std::string> split_command_line(const std::string& line) {
    std::vector<std::string> args;
    std::string arg;
    bool has_arg = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Tested before the plain quote, so a\"b is the single argument a"b and the quoting state
        // stays as it was. A backslash before anything else is an ordinary character.
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
            arg += '"';
            has_arg = true;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            has_arg = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (has_arg) args.push_back(arg);
            arg.clear();
            has_arg = false;
        } else {
            arg += c;
            has_arg = true;
        }
    }
    if (has_arg) args.push_back(arg);
    return args;
}

// Gives a directory only to a program in a system binary directory; an empty string means there is
// none. The order of choice is the service manager's directory, /var/log for root, then the user's
// state directory.
std::string installed_log_dir(const std::string& module_path, bool root, const char* logs_directory,
                              const char* xdg_state_home, const char* home) {
    const size_t slash = module_path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    const std::string_view dir(module_path.data(), slash);
    bool installed = dir == "/bin" || dir == "/sbin";
    // A suffix is enough here, so a tree staged under another root, such as /image/usr/bin, counts
    // as installed; /bin and /sbin must match in full.
    for (const char* system_dir : {"/usr/bin", "/usr/sbin", "/usr/local/bin", "/usr/local/sbin"})
        installed = installed || dir.ends_with(system_dir);
    if (!installed) return std::string();
    // The service manager's log directory for the service, when it made one (the first of a list).
    if (logs_directory && logs_directory[0] == '/') {
        const std::string_view dirs(logs_directory);
        // "/var/log/a:/var/log/b" gives "/var/log/a"; without a colon find returns npos and the
        // whole value is taken.
        return std::string(dirs.substr(0, dirs.find(':')));
    }
    if (root) return "/var/log";
    // Relative values are to be ignored, as the base directory convention has it.
    if (xdg_state_home && xdg_state_home[0] == '/') return std::string(xdg_state_home) + "/runsvc";
    if (home && home[0] == '/') return std::string(home) + "/.local/state/runsvc";
    return std::string();
}

std::string PosixProcesses::log_dir(const std::string& module_path) {
    const std::string dir =
        installed_log_dir(module_path, geteuid() == 0, std::getenv("LOGS_DIRECTORY"),
                                            std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    if (dir.empty()) return dir;
    // The error code keeps create_directories from throwing. The path is returned whether or not
    // the directory could be made.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

bool PosixProcesses::module_path(std::string& path) {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    // readlink cuts a long path without saying so and adds no NUL. A completely filled buffer is
    // therefore taken as too long, and the length comes from n.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) {
        error_ = static_cast<uint32_t>(n < 0 ? errno : ENAMETOOLONG);
        return false;
    }
    path.assign(buf, static_cast<size_t>(n));
    return true;
}

bool PosixProcesses::create(const std::string& command_line, const std::string& working_dir, int, const std::string&,
                            ProcessInfo& info) {
    // Under the lock, so that the reaper knows the program by the time it ends.
    std::lock_guard<std::mutex> hold(lock_);
    const pid_t pid = spawn(split_command_line(command_line), working_dir, false);
    if (pid < 0) {
        error_ = static_cast<uint32_t>(errno);
        return false;
    }
    // Handles come from a counter because the system may give an ended program's process id to a
    // new one while the old entry is still kept.
    const uintptr_t handle = next_handle_++;
    children_[handle] = Child{pid, false, 0};
    ++starts_;
    // The first program started brings up the reaper; if its thread cannot be made, the next
    // create tries again. The new thread needs lock_ first, so it waits until this entry is
    // complete.
    if (!reaping_) reaping_ = start_thread([this] { reap(); });
    started_.notify_all();
    const auto id = static_cast<uint32_t>(pid);
    info = ProcessInfo{handle, handle, id, id};
    return true;
}

// The caller must hold lock_ and use the pointer no longer than that, since close may erase the
// entry.
PosixProcesses::Child* PosixProcesses::find(const ProcessInfo& info) {
    const auto it = children_.find(info.process);
    return it == children_.end() ? nullptr : &it->second;
}

// Called with lock_ held. Entries that have ended are passed over, so a process id used a second
// time updates the newer program and not the older one's saved code. A pid without an entry is
// ignored.
void PosixProcesses::ended(pid_t pid, int status) {
    for (auto& [handle, child] : children_) {
        if (child.pid == pid && !child.ended) {
            child.ended = true;
            child.code = exit_status(status);
            return;
        }
    }
}

void PosixProcesses::reap() {
    for (;;) {
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Read before waitid, so that a start in between is not missed: if seen is 2 and
            // create has made it 3 by the time waitid reports no children, the wait below ends at
            // once.
            seen = starts_;
        }
        // Waits without reaping, so that the program is reaped under the lock
        // and never by two threads at once. With no program left it waits for
        // the next start.
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
            if (errno == ECHILD) {
                std::unique_lock<std::mutex> hold(lock_);
                started_.wait(hold, [&] { return starts_ != seen; });
            }
            continue;
        }
        std::lock_guard<std::mutex> hold(lock_);
        int status = 0;
        // exit_code or terminate may have reaped the program since waitid returned. WNOHANG keeps
        // this from blocking with the lock held, and nothing is recorded unless this call did the
        // reaping. Programs whose handle was closed are collected here too.
        if (waitpid(info.si_pid, &status, WNOHANG) == info.si_pid) ended(info.si_pid, status);
    }
}

void PosixProcesses::post_quit(const ProcessInfo& info) {
    std::lock_guard<std::mutex> hold(lock_);
    // The ended flag guards the signal: once a program is reaped, its process id may belong to a
    // stranger.
    if (const Child* child = find(info); child && !child->ended) ::kill(child->pid, SIGTERM);
}

// The requested exit code has no counterpart here; a program killed this way reports 137. The lock
// is held from the check to the reaping, so the reaper cannot free the process id before the
// signal goes out.
void PosixProcesses::terminate(const ProcessInfo& info, uint32_t) {
    std::lock_guard<std::mutex> hold(lock_);
    const Child* child = find(info);
    if (!child || child->ended) return;
    const pid_t pid = child->pid;
    ::kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ended(pid, status);
}

bool PosixProcesses::exit_code(const ProcessInfo& info, uint32_t& code) {
    std::lock_guard<std::mutex> hold(lock_);
    const Child* child = find(info);
    if (!child) {
        error_ = ESRCH;
        return false;
    }
    if (!child->ended) {
        // Asks the system directly instead of relying on the reaper, so a program that has just
        // ended is seen at once.
        int status = 0;
        const pid_t r = waitpid(child->pid, &status, WNOHANG);
        if (r < 0) {
            error_ = static_cast<uint32_t>(errno);
            return false;
        }
        if (r == 0) {
            // Exit statuses here stay below 256, so a finished program cannot be mistaken for a
            // running one by the value 259.
            code = STILL_ACTIVE_CODE;
            return true;
        }
        ended(child->pid, status);
    }
    code = child->code;
    return true;
}

void PosixProcesses::close(const ProcessInfo& info) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = children_.find(info.process);
    // Forgets the handle without stopping the program; later calls with it find nothing.
    if (it != children_.end()) children_.erase(it);
}

bool PosixProcesses::start_thread(std::function<void()> body) {
    // The stop signals are for the dispatcher alone: the new thread starts with them blocked.
    const sigset_t stops = stop_signals();
    sigset_t old;
    // A new thread inherits the mask of the one that creates it, hence the order: block, create,
    // then put the old mask back, also when creation fails.
    pthread_sigmask(SIG_BLOCK, &stops, &old);
    bool ok = true;
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        error_ = static_cast<uint32_t>(e.code().value());
        ok = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

bool PosixServiceManager::fail(int error) {
    error_ = static_cast<uint32_t>(error);
    why_ = std::strerror(error);
    return false;
}

bool PosixServiceManager::open(bool) {
    dir_ = control_dir();
    std::string why;
    if (const int error = ensure_dir(dir_, why)) {
        // fail fills why_ with the system's general words, so the more exact text has to be stored
        // after it.
        fail(error);
        why_ = why;
        return false;
    }
    return true;
}

// Uses the directory that open has set. The record is two lines, the program's path and "auto" or
// "demand"; start_service reads the first.
bool PosixServiceManager::create_service(const std::string& name, const std::string& path, bool auto_start) {
    if (!valid_name(name)) return fail(EINVAL);
    const std::string file = dir_ + "/" + name + ".service";
    // O_EXCL makes a second creation fail with EEXIST instead of overwriting the record.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail(errno);
    const std::string text = path + "\n" + (auto_start ? "auto" : "demand") + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(fd);
    if (!written) {
        // An incomplete record is removed, or it would pass for an existing service and block the
        // next attempt.
        unlink(file.c_str());
        return fail(error);
    }
    return true;
}

bool PosixServiceManager::open_service(const std::string& name) {
    if (!valid_name(name)) return fail(EINVAL);
    const std::string base = dir_ + "/" + name;
    // Either file will do: a service run in the foreground without a record has a socket and can
    // still be controlled.
    if (access((base + ".service").c_str(), F_OK) != 0 && access((base + ".sock").c_str(), F_OK) != 0)
        return fail(ENOENT);
    // Kept without a suffix, so that later calls can add .service or .sock.
    service_ = base;
    return true;
}

bool PosixServiceManager::delete_service() {
    // Takes away the record alone; a running service keeps its socket and goes on.
    if (unlink((service_ + ".service").c_str()) != 0) return fail(errno);
    return true;
}

bool PosixServiceManager::control_service(uint32_t code) {
    const int fd = connect_to(service_ + ".sock");
    if (fd < 0) return fail(errno);
    uint32_t state = 0;
    // The exchange is four bytes each way in the machine's own byte order: the code out, the
    // service's state back. The state's value is not used, but its arrival shows that the handler
    // has finished. MSG_NOSIGNAL turns a vanished service into an error instead of a SIGPIPE.
    const bool ok = send(fd, &code, sizeof code, MSG_NOSIGNAL) == sizeof code &&
                    read_within(fd, &state, sizeof state, CONTROL_TIMEOUT_MS);
    const int error = errno;
    ::close(fd);
    return ok ? true : fail(error);
}

bool PosixServiceManager::start_service(const std::vector<std::string>&) {
    std::ifstream in(service_ + ".service");
    std::string program;
    if (!std::getline(in, program) || program.empty()) return fail(ENOENT);
    const std::string socket_path = service_ + ".sock";
    if (listening(socket_path)) return fail(EALREADY);
    // The recorded line is one argument, so a path with blanks stays whole. The service is
    // detached to outlive this client and its terminal.
    const pid_t pid = spawn({program}, "", true);
    if (pid < 0) return fail(errno);
    for (int waited = 0; waited < START_TIMEOUT_MS; waited += START_POLL_MS) {
        if (listening(socket_path)) return true;
        // A program that ends before it listens is reported at once instead of after the full
        // time-out.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return fail(ESRCH);
        sleep_ms(START_POLL_MS);
    }
    return fail(ETIMEDOUT);
}

bool PosixServiceHost::fail(int error) {
    error_ = static_cast<uint32_t>(error);
    why_ = std::strerror(error);
    return false;
}

void PosixServiceHost::close_listener() {
    if (listener_ < 0) return;
    // The name goes before the socket closes. In the other order a new instance could take over
    // the path in between and have its own socket file removed.
    unlink(socket_path_.c_str());
    ::close(listener_);
    listener_ = -1;
}

bool PosixServiceHost::register_handler(const std::string& name, std::function<void(uint32_t)> handler) {
    if (!valid_name(name)) return fail(EINVAL);
    const std::string dir = control_dir();
    std::string why;
    if (const int error = ensure_dir(dir, why)) {
        fail(error);
        why_ = why;
        return false;
    }
    const std::string path = dir + "/" + name + ".sock";
    sockaddr_un addr;
    // Checked before the socket is made, so this failure has nothing to clean up.
    if (!fill_address(path, addr)) return fail(ENAMETOOLONG);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(errno);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // A socket left by a service that ended without cleaning up is taken
        // over; one that answers belongs to a running service.
        const int error = errno;
        // A leftover file answers no connection, so it is unlinked and the bind tried once more;
        // any other bind error is final.
        const bool answers = error == EADDRINUSE && listening(path);
        if (error != EADDRINUSE || answers || unlink(path.c_str()) != 0 ||
            bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            fail(error);
            why_ = answers ? format_text("another instance already runs it (%s answers)", path.c_str())
                           : format_text("cannot listen on %s: %s", path.c_str(), std::strerror(error));
            return false;
        }
    }
    // Clients can connect from here on, which is what start_service waits for. Up to 16 may queue
    // while the dispatcher is busy.
    if (listen(fd, 16) != 0) {
        const int error = errno;
        ::close(fd);
        unlink(path.c_str());
        return fail(error);
    }
    // Members are set once nothing can fail any more, so after a failed call listener_ does not
    // hold a closed descriptor.
    listener_ = fd;
    socket_path_ = path;
    handler_ = std::move(handler);
    return true;
}

bool PosixServiceHost::set_status(const ServiceStatus& status) {
    // Nothing is sent out: the dispatcher tests this value to end its loop and sends it as the
    // answer to a control.
    state_ = status.current_state;
    return true;
}

bool PosixServiceHost::run_dispatcher(const std::string&, std::function<void()> service_main) {
    const sigset_t stops = stop_signals();
    // Blocking comes before service_main, so that threads started there inherit the mask, and
    // because a signalfd delivers only signals that are blocked.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    const int signals = signalfd(-1, &stops, SFD_CLOEXEC);
    if (signals < 0) return fail(errno);
    // Has to return for controls to be served. If it registered no handler, listener_ is still
    // negative and the loop does not run.
    service_main();
    while (listener_ >= 0 && state_ != STATE_STOPPED) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {signals, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info;
            (void)!read(signals, &info, sizeof info);
            handler_(CONTROL_STOP);
            // Back to the loop condition, which sees whether the handler stopped the service; a
            // client that was also ready is served in the next round if not.
            continue;
        }
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ucred peer{};
        socklen_t len = sizeof peer;
        uint32_t code = 0;
        // Only the service's own user may control it.
        if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == geteuid() &&
            read_within(client, &code, sizeof code, CLIENT_REQUEST_MS)) {
            // The handler finishes before the answer goes out, so the state sent is the one it
            // left, and its running time counts against the client's 60 seconds.
            handler_(code);
            // A stopped service lets go of its name before it answers, so that
            // it can be started again at once.
            if (state_ == STATE_STOPPED) close_listener();
            send(client, &state_, sizeof state_, MSG_NOSIGNAL);
        }
        ::close(client);
    }
    // Does nothing if a stop by a client has already closed the socket; a stop by signal is
    // cleaned up here.
    close_listener();
    ::close(signals);
    return true;
}
