// The failsafe update: at every moment at least one complete, signed firmware
// image stays on the flash, so an interruption never leaves the adapter
// unbootable. The invariant sector is never rewritten.
#pragma once

#include <cstdint>
#include <vector>

#include "common/last_error.h"
#include "common/message_sink.h"
#include "common/question.h"
#include "fwburn/flash/flash_device.h"

namespace fwburn {

struct FailsafeOptions {
    bool single_image = true;  // alternate one image between two locations; false = dual image
    bool show_progress = true;
    bool skip_is = false;  // a differing invariant sector may be skipped after a question
    QuestionMode questions;  // how the questions are answered
    MessageSink* out = &MessageSink::standard();
};

// Burns the checked and patched image. The image's pointer-sector signatures are
// cleared in the buffer. On failure err holds the reason; the flash object keeps
// its own text when the flash itself failed (and none otherwise).
bool failsafe_burn(FlashDevice& flash, std::vector<uint8_t>& image, const FailsafeOptions& options, LastError& err);

// First sector boundary after an image of `size` bytes placed at 3 sectors.
uint32_t secondary_location(uint32_t sector_size, uint32_t size);

}  // namespace fwburn
