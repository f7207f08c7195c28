// One named section of a firmware source: the bytes of a binary section
// (executable or CR-space data) or the lines of a text section.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// crstart values that name a boot stage instead of a CR-space address.
constexpr uint32_t CRSTART_BOOT0 = 0;
constexpr uint32_t CRSTART_BOOT2 = 2;
constexpr uint32_t CRSTART_BOOT3 = 3;

struct SourceSection {
    std::string name;
    bool binary = false;
    int32_t first_line = 0;  // line after the opening tag, counted from 1
    // Binary sections only; undefined for text sections.
    uint32_t beg = 0;      // load address of the first byte
    uint32_t start = 0;    // entry address of an executable
    uint32_t crstart = 0;  // boot stage code (0..3) or CR-space byte address
    std::vector<uint8_t> data;       // binary sections
    std::vector<std::string> lines;  // text sections, each with its line end

    // A binary section that initialises CR-space rather than holding a boot stage.
    bool is_crspace() const { return binary && crstart > CRSTART_BOOT3; }
};

// Appends the bytes of one data line of a binary section to out: blank- or
// tab-separated pairs of hexadecimal digits, up to the first other character.
// False when a run of digits is not exactly two long (nothing of the line is
// then kept).
bool append_data_line(std::string_view line, std::vector<uint8_t>& out);
