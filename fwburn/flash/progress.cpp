/*
 * Prints a percentage that overwrites itself; a hidden display does nothing in any call.
 */
#include "fwburn/flash/progress.h"

#include "fwburn/flash/flash_messages.h"

namespace fwburn {

ProgressDisplay::ProgressDisplay(MessageSink& out, bool shown, uint64_t total) : out_(out), shown_(shown), total_(total) {
    if (!shown_) return;
    out_.print(fwburn_flash_msg::PROGRESS_START);
    out_.flush();
}

void ProgressDisplay::update(uint64_t done) {
    if (!shown_ || total_ == 0) return;
    // The multiplication comes first, in 64 bits: 50 of 200 gives 25. As last_ starts at 0, the
    // initial 000% is not printed twice.
    const unsigned percent = unsigned(done * 100 / total_);
    if (percent == last_) return;
    last_ = percent;
    out_.print(fwburn_flash_msg::PROGRESS_STEP, percent);
    out_.flush();
}

void ProgressDisplay::finish() {
    if (!shown_) return;
    out_.print(fwburn_flash_msg::PROGRESS_DONE);
    out_.flush();
}

}  // namespace fwburn
