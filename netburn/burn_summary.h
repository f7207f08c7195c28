// How a run ended for its devices, and the line that says so last: every
// form of the outcome (the line, and any other a caller wants) is made from
// this one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

struct BurnOutcome {
    size_t devices = 0;           // the targets of the run
    std::set<uint64_t> failed;    // those reported on a failure line of their own
    bool succeeded() const { return failed.empty(); }
    // The exit status it gives: 0 only when every device succeeded.
    int status() const { return succeeded() ? 0 : 1; }
};

// "-I- BURN SUCCEEDED", or how many of how many devices failed.
std::string SummaryLine(const BurnOutcome& outcome);
