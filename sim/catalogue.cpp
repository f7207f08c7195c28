/*
 * Holds a fixed table of flash parts reached by index, and the search that turns a part name into
 * that index. The erase-sector lookup works from a part's region list alone.
 */
#include "sim/catalogue.h"

namespace sim {

namespace {

constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * 1024;

// A device config refers to its part by position here, so moving a row changes what a stored index
// means. The regions of a row must add up to its size.
const ChipInfo CHIPS[] = {
    {"amd-4m", ChipStyle::AMD, 4 * MB, 1, 0, 1, {{64, 64 * KB}, {0, 0}}, 0x01, 0xA3, 0,
     "AMD-style, byte-wide, 64 x 64 KB"},
    {"amd-4m-bb", ChipStyle::AMD, 4 * MB, 1, 0, 2, {{8, 8 * KB}, {63, 64 * KB}}, 0x01, 0xA8, 0,
     "AMD-style, byte-wide, bottom boot block 8 x 8 KB + 63 x 64 KB"},
    {"amd-4m-x16", ChipStyle::AMD, 4 * MB, 2, 0, 1, {{64, 64 * KB}, {0, 0}}, 0x01, 0x7E, 0,
     "AMD-style, x16 part in byte mode (stride 2, commands at 0xAAA/0x555), 64 x 64 KB"},
    {"amd-1m", ChipStyle::AMD, 1 * MB, 1, 0, 1, {{16, 64 * KB}, {0, 0}}, 0x01, 0xA4, 0,
     "AMD-style, byte-wide, 16 x 64 KB"},
    {"intel-4m", ChipStyle::INTEL, 4 * MB, 1, 32, 1, {{32, 128 * KB}, {0, 0}}, 0x89, 0x16, 0,
     "Intel-style, 32-byte write buffer, 32 x 128 KB"},
    {"intel-1m-nobuf", ChipStyle::INTEL, 1 * MB, 1, 0, 1, {{16, 64 * KB}, {0, 0}}, 0x89, 0xA6, 0,
     "Intel-style, no write buffer, 16 x 64 KB"},
    {"intel-4m-buf64", ChipStyle::INTEL, 4 * MB, 1, 64, 1, {{32, 128 * KB}, {0, 0}}, 0x89, 0x17, 0,
     "Intel-style, 64-byte write buffer, 32 x 128 KB"},
    {"spi-512k", ChipStyle::SPI, 512 * KB, 1, 0, 1, {{8, 64 * KB}, {0, 0}}, 0, 0, 0x12,
     "SPI NOR, signature 0x12, 8 x 64 KB, 256-byte pages"},
    {"spi-1m", ChipStyle::SPI, 1 * MB, 1, 0, 1, {{16, 64 * KB}, {0, 0}}, 0, 0, 0x13,
     "SPI NOR, signature 0x13, 16 x 64 KB, 256-byte pages"},
    {"spi-2m", ChipStyle::SPI, 2 * MB, 1, 0, 1, {{32, 64 * KB}, {0, 0}}, 0, 0, 0x14,
     "SPI NOR, signature 0x14, 32 x 64 KB, 256-byte pages"},
    {"spi-4m", ChipStyle::SPI, 4 * MB, 1, 0, 1, {{64, 64 * KB}, {0, 0}}, 0, 0, 0x15,
     "SPI NOR, signature 0x15, 64 x 64 KB, 256-byte pages"},
};

}  // namespace

int catalogue_size() { return int(sizeof(CHIPS) / sizeof(CHIPS[0])); }

// The index is not checked: it must be from 0 to catalogue_size() - 1.
const ChipInfo& catalogue_chip(int index) { return CHIPS[index]; }

int find_chip(const std::string& name) {
    for (int i = 0; i < catalogue_size(); ++i)
        if (name == CHIPS[i].name) return i;
    return -1;
}

// Walks the regions from offset 0 and rounds down inside the one holding the offset. On amd-4m-bb,
// 0x2345 gives start 0x2000, size 0x2000; 0x23456 falls in the region based at 0x10000 and gives
// start 0x20000, size 0x10000.
void sector_of(const ChipInfo& chip, uint32_t offset, uint32_t& start, uint32_t& size) {
    uint32_t base = 0;
    for (uint32_t r = 0; r < chip.region_count; ++r) {
        const EraseRegion& region = chip.regions[r];
        const uint32_t end = base + region.count * region.size;
        if (offset < end) {
            size = region.size;
            start = base + (offset - base) / region.size * region.size;
            return;
        }
        base = end;
    }
    // Reached only for an offset past the last region; the first region's sector size then
    // applies.
    size = chip.regions[0].size;
    start = offset / size * size;
}

}  // namespace sim
