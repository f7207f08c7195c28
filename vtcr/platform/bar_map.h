// Mapping a PCI BAR's sysfs resource file: the one step that differs between
// systems (only Linux has one to map).
#pragma once

#include <cstdint>
#include <string>

namespace vtcr {

struct BarMap {
    volatile uint8_t* base = nullptr;
    uint64_t size = 0;    // bytes of the BAR: the resource file's size
    uint64_t mapped = 0;  // bytes mapped: size rounded up to whole pages
};

enum class MapStep { OPEN, SIZE, MAP };

// Opens and maps the file read-write; 0, or the errno value with the step that
// failed. A file of size 0 (a BAR without address space) fails at SIZE.
int map_bar(const std::string& path, BarMap& bar, MapStep& failed);
void unmap_bar(BarMap& bar);

}  // namespace vtcr
