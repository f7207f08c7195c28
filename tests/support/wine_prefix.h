// Windows programs of the build run under wine, in one fresh wine prefix per
// test program (making one takes seconds).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/sim_dir.h"

// The first program of PATH with that name, or empty.
std::string find_on_path(const std::string& program);

// Runs a program with its output going to files rather than pipes: wine's own
// processes (its server, service manager and services) outlive the program and
// keep what they inherited open. CR LF line ends come back as LF.
RunResult run_to_files(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& cwd, const std::string& out_dir);

class WinePrefix {
public:
    // The one prefix of this program. `win_build` says whether the Windows
    // build is on; `win_dir` is where its programs are.
    static WinePrefix* get(bool win_build, const std::string& win_dir);
    ~WinePrefix();

    // Why the Windows programs cannot run here; empty when they can.
    const std::string& skip_reason() const { return skip_; }
    std::string drive_c(const std::string& rel) const { return dir_->file("prefix/drive_c/" + rel); }

    // Runs a program inside the prefix, in C:\svc, with more "NAME=value"
    // settings; `debug` asks wine to show what goes to the debugger.
    RunResult wine(const std::vector<std::string>& args, bool debug = false,
                   const std::vector<std::string>& env = {}) const;
    // Copies a built Windows program into C:\svc.
    void install(const std::string& file) const;

private:
    std::string skip_;
    std::string wine_;
    std::string win_dir_;
    std::unique_ptr<TempDir> dir_;
};
