// Runs a program's run function inside the test process as run_program runs the
// built program: arguments, environment, working directory, standard input and
// output. The process clock is virtual for the run, so a burn's erase waits
// take no time; only the end-to-end transcripts need the real program.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_program.h"

using ProgramMain = int (*)(int argc, char** argv);

// argv[0] is the built program's path, as when the user runs it. A terminal as
// standard input needs the real program (run_program).
RunResult run_in_process(ProgramMain main_fn, const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options = {});
