// Writes an adapter flash image: as text blocks, one per section, or as the
// raw flash contents with 0xFF where no section lies.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fwgen/output/image_output.h"

// A section as the image holds it: its name, its offset and its encoding.
// The encoding is asked for each time the section is written, so that a large
// image is not held twice.
struct OutSection {
    std::string name;
    uint32_t offset = 0;  // from the start of its copy (of the flash for the failsafe area)
    std::function<void(std::vector<uint8_t>& out)> encode;  // appends the bytes
};

// A section of given bytes.
OutSection fixed_section(std::string name, uint32_t offset, std::vector<uint8_t> bytes);

class AdapterOutput : public ImageOutput {
public:
    std::vector<OutSection> invariant;  // the failsafe area (failsafe images only)
    std::vector<OutSection> copy;       // one image copy
    uint32_t primary_base = 0;          // 0 without failsafe
    uint32_t secondary_base = 0;
    uint32_t ps_position[2] = {0, 0};   // the pointer sectors (failsafe images only)

protected:
    void write_failsafe_header(ImgWriter& text) override;
    bool write_body(ImgWriter* text, const std::string& path, ImageFormat format) override;

private:
    bool write_sections(ImgWriter* text, FILE* binary, const std::vector<OutSection>& sections, uint32_t base);
    uint32_t write_position_ = 0;  // bytes written to the binary file
    std::vector<uint8_t> buffer_;  // the encoding of the section being written
};
