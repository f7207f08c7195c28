// How a run ended for its devices, and the lines that say so last: every
// form of the outcome (the text lines and the JSON object) is made from this
// one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

struct BurnOutcome {
    size_t devices = 0;           // the targets of the run
    std::set<uint64_t> failed;    // those reported on a failure line of their own
    size_t skipped = 0;           // those a check-only run left as they were
    // A failure that ended the run for every device ("BURN FAILED:ALL"); empty when none did.
    std::string error;
    bool succeeded() const { return failed.empty() && error.empty(); }
    size_t failed_count() const { return error.empty() ? failed.size() : devices; }
    size_t burnt() const { return error.empty() ? devices - failed.size() - skipped : 0; }
    // The exit status it gives: 0 only when every device succeeded.
    int status() const { return succeeded() ? 0 : 1; }
};

enum class SummaryForm { TEXT, JSON };

// The text form: "-I- BURN SUCCEEDED", or the counts and how many of how many
// devices failed; nothing after a failure for every device, whose line is the
// end. The JSON form: one object with the counts, on one line.
std::string SummaryLine(const BurnOutcome& outcome, SummaryForm form = SummaryForm::TEXT);
