// The device map of an image: an ordered list of {size, device address}
// entries that places the memories of a device (EEPROMs of a switch; the one
// flash of an adapter) one after the other in one linear address space.
#pragma once

#include <cstdint>
#include <vector>

class DeviceMap {
public:
    struct Entry {
        uint32_t size;
        uint8_t device;
    };

    void add(uint32_t size, uint8_t device) { entries_.push_back({size, device}); }
    const std::vector<Entry>& entries() const { return entries_; }

    // Linear address to (offset, device); raises past the map's end.
    void Addr2OffsetDev(uint32_t address, uint32_t& offset, uint8_t& device) const;
    // (offset, device) to linear address; raises for a device the map lacks or
    // an offset past its size.
    uint32_t OffsetDev2Addr(uint32_t offset, uint8_t device) const;
    // The linear address where the memory holding an address ends (4 GB with
    // an empty map); raises past the map's end.
    uint64_t DeviceEnd(uint32_t address) const;

private:
    std::vector<Entry> entries_;
};
