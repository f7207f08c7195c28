// An image file read whole into memory, read through the ImageSource interface.
#pragma once

#include <cstdint>
#include <vector>

#include "fwburn/flash/image_source.h"

namespace fwburn {

class FileImage : public ImageSource {
public:
    bool open(const char* name) override;
    void close() override;
    bool read(uint32_t address, void* buffer, uint32_t length, bool show_progress = false) override;
    bool read4(uint32_t address, uint32_t* word) override;
    bool check_read(uint32_t address, uint32_t length) override;
    // Only a failsafe image defines its sector size; 0 for any other.
    uint32_t get_sector_size() override;
    uint32_t get_size() override { return uint32_t(data_.size()); }

    // The file's bytes; the burn patches this copy, never the file.
    std::vector<uint8_t>& data() { return data_; }
    const std::vector<uint8_t>& data() const { return data_; }
    bool is_open() const { return opened_; }

private:
    std::vector<uint8_t> data_;
    bool opened_ = false;
};

}  // namespace fwburn
