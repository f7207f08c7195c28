/*
 * Shows an operation's progress as a whole percentage, flushing each step so that it appears at
 * once; nothing is printed when not shown.
 */
#include "fwburn/progress.h"

#include <cstdio>

#include "fwburn/messages.h"
#include "fwburn/settings.h"

ProgressDisplay::ProgressDisplay(bool shown, uint64_t total) : shown_(shown), total_(total) {
    if (!shown_) return;
    log_printf(PROGRESS_START);
    fflush(stdout);
}

void ProgressDisplay::update(uint64_t done) {
    if (!shown_ || total_ == 0) return;
    const unsigned percent = unsigned(done * 100 / total_);
    // Skips repeats: 15 and 19 of 1000 both give 1.
    if (percent == last_) return;
    last_ = percent;
    log_printf(PROGRESS_STEP, percent);
    fflush(stdout);
}

void ProgressDisplay::finish() {
    if (!shown_) return;
    log_printf(PROGRESS_DONE);
    fflush(stdout);
}
