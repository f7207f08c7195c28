// What the mutation loop programs share: the burners' output muted while a
// loop runs them a few thousand times, and the loops' command line.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "common/numbers.h"

// Standard output goes to /dev/null while one lives.
class MutedOutput {
public:
    MutedOutput() {
        fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
    ~MutedOutput() {
        fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    MutedOutput(const MutedOutput&) = delete;
    MutedOutput& operator=(const MutedOutput&) = delete;

private:
    int saved_;
};

// "[RUNS [SEED]]": false, with the usage printed, for anything else.
inline bool parse_loop_arguments(int argc, char** argv, int& runs, uint32_t& seed) {
    uint32_t n = uint32_t(runs);
    if (argc > 3 || (argc > 1 && (!*argv[1] || !parse_u32(argv[1], n) || n > 10000000)) ||
        (argc > 2 && (!*argv[2] || !parse_u32(argv[2], seed)))) {
        fprintf(stderr, "usage: %s [RUNS [SEED]]\n", argv[0]);
        return false;
    }
    runs = int(n);
    return true;
}
