/*
 * Redraws one console line as work is counted: reset starts a run, update advances it and finish
 * ends it with a status text.
 */
#include "eeburn/burn/burn_progress.h"
#include "eeburn/burn/burn_messages.h"


namespace eeburn {

void BurnProgress::update(uint32_t n) {
    done_ += n;
    count_ += 1;
    // Multiplying in 64 bits avoids overflow; a zero total counts as complete.
    const uint32_t percent = total_ ? uint32_t(uint64_t(done_) * 100 / total_) : 100;
    int spinner;
    if (done_ < total_) {
        spinner = int(count_ % 8);
    } else {
        // The closing line is printed once per run; later calls stay silent until reset.
        if (finished_) return;
        finished_ = true;
        spinner = 0;
    }
    fprintf(out_, eeburn_burn_msg::PROGRESS_HEAD, eeburn_burn_msg::PROGRESS_SPINNER[spinner], label_.c_str());
    if (finished_)
        fprintf(out_, eeburn_burn_msg::PROGRESS_END, status.c_str());
    else
        fprintf(out_, eeburn_burn_msg::PROGRESS_PERCENT, percent);
    fflush(out_);
}

void BurnProgress::reset(uint32_t total) {
    count_ = 0;
    done_ = 0;
    finished_ = false;
    // Zero keeps the previous total.
    if (total) total_ = total;
    update(0);
}

void BurnProgress::finish(const std::string& text) {
    status = text;
    done_ = total_;
    update(0);
}

}  // namespace eeburn
