// Where fwburn's commands read their data: an image file or the adapter's
// flash, so that verify and query run unchanged on either. Contents are
// big-endian 32-bit words handed over in address order.
#pragma once

#include <cstdint>

#include "common/last_error.h"

namespace fwburn {

class ImageSource : public LastError {
public:
    virtual ~ImageSource() = default;

    // The base version fails; each kind opens its own way.
    virtual bool open(const char* name);
    virtual void close() {}
    // Address and length are multiples of 4.
    virtual bool read(uint32_t address, void* buffer, uint32_t length, bool show_progress = false) = 0;
    // Four bytes at a 4-aligned address, as they lie in memory (big-endian).
    virtual bool read4(uint32_t address, uint32_t* word) = 0;
    // Fails, with the text a read would leave, when a read of the range cannot
    // succeed for its alignment or bounds; callers check before they allocate.
    virtual bool check_read(uint32_t address, uint32_t length);
    // Bytes per erase sector, or 0 when unknown.
    virtual uint32_t get_sector_size() = 0;
    virtual uint32_t get_size() = 0;
};

}  // namespace fwburn
