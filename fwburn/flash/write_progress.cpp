/*
 * Writes a buffer to the flash piece by piece, moving a progress display on after each; the first
 * failure ends the write and leaves the earlier pieces written.
 */
#include <algorithm>

#include "fwburn/flash/flash_device.h"
#include "fwburn/flash/flash_messages.h"
#include "fwburn/flash/progress.h"

namespace fwburn {

namespace {
constexpr uint32_t WRITE_PIECE = 4096;
}

bool write_with_progress(FlashDevice& flash, uint32_t address, const uint8_t* data, uint32_t size,
                         bool show_progress, LastError& err) {
    ProgressDisplay progress(flash.output(), show_progress, size);
    for (uint32_t done = 0; done < size;) {
        // The last piece takes what is left: 10000 bytes go as 4096, 4096 and 1808.
        const uint32_t piece = std::min(WRITE_PIECE, size - done);
        if (!flash.write(address + done, data + done, piece, false, false))
            return err.fail(fwburn_flash_msg::ERR_FLASH_WRITE, flash.err());
        done += piece;
        progress.update(done);
    }
    progress.finish();
    return true;
}

}  // namespace fwburn
