// The netburn program: its switches, the run that ties image, remote
// interface and burn algorithm together, and the reporting of the outcome.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct NetburnSettings {
    std::string image;
    std::string server;
    std::set<uint64_t> guids;
    bool failsafe = true;
    bool local = false;
    unsigned chunk_log2 = 5;
    bool check_only = false;
    bool json = false;    // --json: the run's summary as one JSON object
    bool debug = false;   // -D: consulted by nothing
    bool detail = false;  // -d: consulted by nothing
};

// Runs netburn on its arguments (without the program path); returns the exit status.
int netburn_main(const std::string& program, const std::vector<std::string>& args);
