// The percentage display of long reads and writes: "000%", then the new
// percentage over the old one whenever its integer value changes, then "100%".
// It prints through the sink it is given, so a silent caller shows nothing.
#pragma once

#include <cstdint>

#include "common/message_sink.h"

namespace fwburn {

class ProgressDisplay {
public:
    // Prints "000%" when shown.
    ProgressDisplay(MessageSink& out, bool shown, uint64_t total);
    // Reports that done bytes of the total are finished.
    void update(uint64_t done);
    // Prints "100%".
    void finish();

private:
    MessageSink& out_;
    bool shown_;
    uint64_t total_;
    unsigned last_ = 0;
};

}  // namespace fwburn
