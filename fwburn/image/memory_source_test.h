// An ImageSource over bytes in memory with a fixed sector size, as a flash
// presents itself: the readers and the walk must not care where bytes come from.
#pragma once

#include <cstring>
#include <vector>

#include "fwburn/flash/image_source.h"

namespace fwburn {

class MemorySource : public ImageSource {
public:
    MemorySource(std::vector<uint8_t> bytes, uint32_t sector_size) : bytes_(std::move(bytes)), sector_(sector_size) {}

    bool read(uint32_t address, void* buffer, uint32_t length, bool = false) override {
        if (uint64_t(address) + length > bytes_.size()) return fail("out of range 0x%x", address);
        memcpy(buffer, bytes_.data() + address, length);
        return true;
    }
    bool read4(uint32_t address, uint32_t* word) override { return read(address, word, 4); }
    uint32_t get_sector_size() override { return sector_; }
    uint32_t get_size() override { return uint32_t(bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
    uint32_t sector_;
};

}  // namespace fwburn
