// Runs a built program the way a user would and captures what it says.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RunOptions {
    std::vector<std::string> env;        // "NAME=value" added to (or replacing in) the inherited environment
    std::vector<std::string> unset_env;  // names removed from the inherited environment
    std::optional<std::string> input;    // standard input; none = /dev/null
    bool terminal_input = false;         // give standard input as a pseudo-terminal
    std::string cwd;                     // working directory; empty = inherited
    int timeout_seconds = 300;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// The path of a built program in the build's bin directory.
std::string bin_path(const std::string& program);

RunResult run_program(const std::string& path, const std::vector<std::string>& args, const RunOptions& options = {});
