// Writes a switch EEPROM image: each copy cut at its EEPROMs' boundaries, as
// text blocks, as a commented word list or as one binary file per EEPROM.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fwgen/output/image_output.h"

class SwitchOutput : public ImageOutput {
public:
    std::vector<uint8_t> data;                   // one image copy
    std::map<uint32_t, std::string> names;       // section name by the image offset where it begins
    std::array<uint32_t, 8> eeprom_table = {};   // I2C address << 24 | size; unused entries 0
    int eeprom_count = 0;

protected:
    void write_failsafe_header(ImgWriter& text) override;
    bool write_body(ImgWriter* text, const std::string& path, ImageFormat format) override;

private:
    // One copy, beginning at offset 0 of table entry first.
    bool write_text_copy(ImgWriter& text, int first);
    bool write_word_list(ImgWriter& text, int first);
    bool write_eeprom_files(const std::string& path, int first);
    // The name of the section that holds the byte at offset.
    const std::string& name_at(uint32_t offset) const;
    // The size of table entry e, or a failure naming the image offset when the table has ended.
    bool entry_size(int e, uint32_t image_offset, uint32_t& size);
};
