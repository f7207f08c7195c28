/*
 * Runs a program's main function inside the calling process and hands back its status and output.
 * run_in_process makes temporary files for the three standard streams, then stacks scope guards
 * for the environment, working directory, clock and descriptors around the call. Each guard ends
 * its change in its destructor, so they unwind in reverse order even when the function throws. All
 * of this state belongs to the whole process, so two runs must not overlap.
 */
#include "tests/support/in_process.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <stdio_ext.h>
#include <unistd.h>

#include "common/sleep.h"

namespace {

std::string read_all(FILE* f) {
    std::string text;
    // The run wrote through a duplicate of this file's descriptor, which shares its offset, so the
    // position stands after the output until it is rewound.
    rewind(f);
    char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

// Points one standard descriptor at a file for the guard's lifetime.
class Redirect {
public:
    Redirect(FILE* stream, int fd, FILE* to) : stream_(stream), fd_(fd), saved_(dup(fd)) {
        if (saved_ < 0) throw std::runtime_error("dup failed");
        // Text still buffered belongs to the old target, so it is flushed before the descriptor
        // moves; the purge drops what is left, such as input read ahead.
        fflush(stream_);
        __fpurge(stream_);
        dup2(fileno(to), fd_);
        clearerr(stream_);
    }
    ~Redirect() {
        // Output still in the stdio buffer must reach the capture file before the descriptor is
        // pointed back, or it would come out in the test's own output.
        fflush(stream_);
        __fpurge(stream_);
        dup2(saved_, fd_);
        close(saved_);
        clearerr(stream_);
    }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

private:
    FILE* stream_;
    int fd_;
    int saved_;
};

// Sets or removes environment variables and puts the old values back.
class EnvironmentScope {
public:
    explicit EnvironmentScope(const RunOptions& options) {
        for (const std::string& name : options.unset_env) change(name, std::nullopt);
        for (const std::string& entry : options.env) {
            const size_t eq = entry.find('=');
            // Only the first '=' splits, so A=b=c gives A the value b=c; an entry without one
            // becomes a name with an empty value.
            change(entry.substr(0, eq), eq == std::string::npos ? std::string() : entry.substr(eq + 1));
        }
    }
    ~EnvironmentScope() {
        // Undone last change first. If X=1 is unset and then set to 2, saved_ holds X=1 and then X
        // absent; going backwards removes X and ends with X=1.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    void change(const std::string& name, const std::optional<std::string>& value) {
        const char* old = getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class DirectoryScope {
public:
    explicit DirectoryScope(const std::string& dir) {
        if (dir.empty()) return;
        char* here = getcwd(nullptr, 0);
        if (!here) throw std::runtime_error("getcwd failed");
        saved_ = here;
        free(here);
        // A throw here skips the destructor, but the directory has not changed yet, so nothing
        // needs restoring.
        if (chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir + " failed");
    }
    ~DirectoryScope() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) perror("chdir");
    }
    DirectoryScope(const DirectoryScope&) = delete;
    DirectoryScope& operator=(const DirectoryScope&) = delete;

private:
    std::string saved_;
};

class ClockScope {
public:
    ClockScope() { set_clock(&clock_); }
    // Null is set, not the clock in place before, so a caller with a clock of its own must set it
    // again after a run.
    ~ClockScope() { set_clock(nullptr); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

private:
    VirtualClock clock_;
};

struct TempFile {
    FILE* f = tmpfile();
    TempFile() {
        if (!f) throw std::runtime_error("tmpfile failed");
    }
    ~TempFile() { fclose(f); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};

}  // namespace

RunResult run_in_process(ProgramMain main_fn, const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options) {
    if (options.terminal_input) throw std::invalid_argument("a terminal as input needs the real program");
    TempFile in, out, err;
    if (options.input) {
        fwrite(options.input->data(), 1, options.input->size(), in.f);
        fflush(in.f);
        rewind(in.f);
    }
    const std::string path = bin_path(program);
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not grow or change after this loop.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    RunResult result;
    {
        EnvironmentScope env(options);
        DirectoryScope dir(options.cwd);
        ClockScope clock;
        Redirect to_in(stdin, 0, in.f);
        Redirect to_out(stdout, 1, out.f);
        Redirect to_err(stderr, 2, err.f);
        // A main_fn that calls exit ends the whole test process, not just this run.
        result.status = main_fn(int(words.size()), argv.data());
    }
    // Read only after the block above has closed, because the Redirect destructors flush the last
    // output into these files.
    result.out = read_all(out.f);
    result.err = read_all(err.f);
    return result;
}
