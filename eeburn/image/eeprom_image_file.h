// A text image file as an EEPROM device: its blocks laid into one byte array
// per I2C address, read-only once loaded. The first block's EEPROM holds the
// primary copy; a file names no secondary one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "eeburn/device/eeprom_base.h"
#include "eeburn/image/eeprom_image.h"

namespace eeburn {

class EepromImageFile : public EepromBase {
public:
    // Loads the whole file (".img" or ".eeprom").
    bool open(const char* path) override;
    bool read(uint8_t i2cAddress, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) override;

    // The file's blocks in file order, with their names.
    const std::vector<EepromSection>& sections() const { return sections_; }
    const std::string& path() const { return path_; }
    // The device id the file's DEVICE_TYPE line names; 0 when it names none.
    uint32_t deviceType() const { return device_type_; }

private:
    bool place(const EepromSection& block);

    std::map<uint8_t, std::vector<uint8_t>> eeproms_;
    std::vector<EepromSection> sections_;
    std::string path_;
    uint32_t device_type_ = 0;
};

// One block of a text image file, in the form every writer of blocks uses.
void write_img_block(FILE* file, const char* name, uint32_t offset, uint8_t i2cAddress, const uint8_t* bytes,
                     size_t size);

}  // namespace eeburn
