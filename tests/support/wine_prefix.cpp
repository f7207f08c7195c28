/*
 * Builds a wine prefix on first use, shares it for the rest of the process, and runs programs in
 * it with their output captured through files. WinePrefix::get works in steps and stops at the
 * first that fails, storing the reason; callers must look at that reason before they call wine,
 * install or drive_c, which need the directory made here. Wine runs go through run_to_files, which
 * reuses run.out and run.err in the prefix's temporary directory, so two runs must not overlap.
 */
#include "tests/support/wine_prefix.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    // Empty PATH entries are passed over, and an unset PATH yields no entries, so the result is
    // then empty.
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    return std::string();
}

RunResult run_to_files(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& cwd, const std::string& out_dir) {
    const std::string out = out_dir + "/run.out", err = out_dir + "/run.err";
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // putenv keeps the pointer rather than a copy; the strings live on in the child until
        // execv. A later entry replaces an earlier one of the same name.
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        const int in_fd = open("/dev/null", O_RDONLY);
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The output files are opened before chdir, so a relative out_dir counts from the parent's
        // directory. _exit leaves the stdio buffers copied from the parent unflushed.
        if (in_fd < 0 || out_fd < 0 || err_fd < 0 || (!cwd.empty() && chdir(cwd.c_str()) != 0)) _exit(126);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    RunResult r;
    int status = 0;
    // An exit code is passed on as it is; a child ended by signal 9 gives 128 + 9 = 137. If fork
    // or waitpid fails, the status keeps its default.
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Windows programs end their console lines with CR LF.
    for (auto [text, path] : {std::pair{&r.out, &out}, std::pair{&r.err, &err}}) {
        *text = text_of(*path);
        std::erase(*text, '\r');
    }
    return r;
}

WinePrefix* WinePrefix::get(bool win_build, const std::string& win_dir) {
    static std::unique_ptr<WinePrefix> prefix;
    // Later calls get the first call's prefix, usable or not, and their arguments are ignored.
    if (prefix) return prefix.get();
    prefix = std::make_unique<WinePrefix>();
    WinePrefix* p = prefix.get();
    p->win_dir_ = win_dir;
    if (!win_build) {
        p->skip_ = "the Windows build is off: the mingw-w64 cross compiler was not found at configure time";
        return p;
    }
    p->wine_ = find_on_path("wine");
    const std::string boot = find_on_path("wineboot");
    if (p->wine_.empty() || boot.empty()) {
        p->skip_ = "wine is not installed (scripts/setup.sh installs it)";
        return p;
    }
    p->dir_ = std::make_unique<TempDir>();
    const RunResult boot_run = run_to_files(
        boot, {"-i"}, {"WINEPREFIX=" + p->dir_->file("prefix"), "WINEDEBUG=-all", "DISPLAY="}, "", p->dir_->path());
    if (boot_run.status != 0 || !fs::exists(p->drive_c("windows"))) {
        p->skip_ = "wineboot could not make a prefix: " + boot_run.err;
        return p;
    }
    // The service manager left running by the prefix's first boot does not
    // start services created later (the start times out); one started
    // afresh does, so the boot's processes end here.
    const std::string server = find_on_path("wineserver");
    if (!server.empty()) {
        run_to_files(server, {"-k"}, {"WINEPREFIX=" + p->dir_->file("prefix")}, "", p->dir_->path());
        // Waits until the server told to end is gone, so that the next wine command starts a new
        // one.
        run_to_files(server, {"-w"}, {"WINEPREFIX=" + p->dir_->file("prefix")}, "", p->dir_->path());
    }
    fs::create_directories(p->drive_c("svc"));
    return p;
}

WinePrefix::~WinePrefix() {
    // Members outlive the destructor's body, so dir_ still names the prefix whose server has to
    // end.
    if (!skip_.empty() || !dir_) return;
    const std::string server = find_on_path("wineserver");
    if (!server.empty()) run_to_files(server, {"-k"}, {"WINEPREFIX=" + dir_->file("prefix")}, "", dir_->path());
}

RunResult WinePrefix::wine(const std::vector<std::string>& args, bool debug,
                           const std::vector<std::string>& env) const {
    std::vector<std::string> all{"WINEPREFIX=" + dir_->file("prefix"), "DISPLAY=",
                                 std::string("WINEDEBUG=") + (debug ? "-all,warn+seh" : "-all")};
    // Added last, so that a caller's setting wins over a default of the same name.
    all.insert(all.end(), env.begin(), env.end());
    return run_to_files(wine_, args, all, drive_c("svc"), dir_->path());
}

void WinePrefix::install(const std::string& file) const {
    fs::copy_file(win_dir_ + "/" + file, drive_c("svc/" + file), fs::copy_options::overwrite_existing);
}
