/*
 * Starts a program as a child process with its own environment, input and working directory, and
 * collects its output and exit status. The environment and argument arrays are built before the
 * fork, so the child only sets up descriptors and directory and calls execve. The parent writes
 * the input first, then polls both output pipes until each has closed or the deadline passes, and
 * reaps the child last.
 */
#include "tests/support/run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>


extern char** environ;

std::string bin_path(const std::string& program) { return std::string(FWSUITE_BIN_DIR) + "/" + program; }

namespace {

// An inherited entry is dropped when its name is in either list, so an old value cannot stand
// beside a new one. A name in both lists ends up set, as options.env is added last.
std::vector<std::string> build_env(const RunOptions& options) {
    std::vector<std::string> env;
    auto overridden = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        for (const auto& u : options.unset_env)
            if (u == name) return true;
        for (const auto& e : options.env)
            if (e.substr(0, e.find('=')) == name) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(*e)) env.emplace_back(*e);
    for (const auto& e : options.env) env.push_back(e);
    return env;
}

// Reads at most one buffer per call and leaves the rest to the next round of the poll loop. End of
// file, or an error other than EINTR and EAGAIN, closes the descriptor and sets the caller's
// variable to -1, which tells the loop that this stream is done.
void drain(int& fd, std::string& into) {
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) into.append(buf, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

RunResult run_program(const std::string& path, const std::vector<std::string>& args, const RunOptions& options) {
    int out_pipe[2], err_pipe[2], in_pipe[2] = {-1, -1};
    int pty_master = -1, pty_slave = -1;
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    if (options.terminal_input) {
        if (openpty(&pty_master, &pty_slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    } else if (options.input && pipe(in_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }

    std::vector<std::string> env = build_env(options);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // A test may have other threads running, so between fork and execve the child keeps to plain
    // system calls; whatever allocates memory is done above.
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (options.terminal_input) {
            setsid();
            dup2(pty_slave, 0);
        } else if (options.input) {
            dup2(in_pipe[0], 0);
        } else {
            const int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, 0);
        }
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // This also closes the child's copies of the pipe ends. If it kept the write end of its
        // own input pipe, it would never see end of file there.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        execve(path.c_str(), argv.data(), envp.data());
        // _exit leaves out the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be written twice.
        _exit(127);
    }

    // While the parent holds a write end open, reading that pipe never reaches end of file, even
    // after the child has gone.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (pty_slave >= 0) close(pty_slave);
    if (in_pipe[0] >= 0) close(in_pipe[0]);
    const int in_fd = options.terminal_input ? pty_master : in_pipe[1];
    if (in_fd >= 0 && options.input) {
        size_t done = 0;
        while (done < options.input->size()) {
            const ssize_t n = write(in_fd, options.input->data() + done, options.input->size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    // Closing the pipe is what ends the child's input. The terminal master stays open instead,
    // since closing it would hang up the child's terminal.
    if (in_pipe[1] >= 0) close(in_pipe[1]);

    RunResult result;
    int out_fd = out_pipe[0], err_fd = err_pipe[0];
    std::string echo;
    // Real time: a test may have put a virtual clock in place for the code it
    // runs in process (a server on a thread), and its sleeps would otherwise
    // bring a child's deadline on long before the child had its time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
        if (pty_master >= 0) fds[n++] = {pty_master, POLLIN, 0};
        // The 200 ms limit brings the loop round to the deadline check even when the child prints
        // nothing.
        if (poll(fds, static_cast<nfds_t>(n), 200) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            // A closed pipe with no data left may report only POLLHUP; it must still reach drain,
            // whose read of 0 bytes retires the descriptor.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (fds[i].fd == out_fd) drain(out_fd, result.out);
            else if (fds[i].fd == err_fd) drain(err_fd, result.err);
            else drain(pty_master, echo);  // terminal echo is not the program's output
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // A child still running at this point is reported with status 137, which is 128 plus 9
            // for SIGKILL.
            kill(pid, SIGKILL);
            break;
        }
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (pty_master >= 0) close(pty_master);
    if (out_fd >= 0) close(out_fd);
    if (err_fd >= 0) close(err_fd);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}
