// The flash parts a simulated adapter can carry, with the geometry and command
// set their datasheets give.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

enum class ChipStyle { AMD, INTEL, SPI };

struct EraseRegion {
    uint32_t count;
    uint32_t size;
};

struct ChipInfo {
    const char* name;
    ChipStyle style;
    uint32_t size;          // bytes
    uint32_t stride;        // 1: byte-wide part; 2: x16 part in byte mode (query on every second byte)
    uint32_t write_buffer;  // bytes, 0 = none
    uint32_t region_count;
    EraseRegion regions[2];
    uint8_t manufacturer;
    uint8_t device_id;
    uint8_t spi_signature;  // electronic signature (SPI parts only)
    const char* description;
};

int catalogue_size();
const ChipInfo& catalogue_chip(int index);
// Index of the named part, -1 when the catalogue has none of that name.
int find_chip(const std::string& name);

// The erase sector holding a chip offset: its start and size.
void sector_of(const ChipInfo& chip, uint32_t offset, uint32_t& start, uint32_t& size);

}  // namespace sim
