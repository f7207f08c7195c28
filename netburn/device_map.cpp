/*
 * Converts between linear addresses and device offsets. An empty map makes both the same, with
 * device 0 as the one memory; otherwise positions are looked up in the map.
 */
#include "netburn/device_map.h"

#include "korva/korva_error.h"
#include "netburn/messages.h"

#define KORVA_UNIT "fwimage"

void Addr2OffsetDev(const DeviceMap& map, uint32_t address, uint32_t& offset, uint8_t& device) {
    if (map.empty()) {
        offset = address;
        device = 0;
        return;
    }
    swimage::EepromSegment at{};
    if (!map.locate(address, at)) KORVA_FAIL(netburn_msg::ERR_NO_MAPPING, address);
    offset = at.offset;
    device = at.i2cAddress;
}

uint32_t OffsetDev2Addr(const DeviceMap& map, uint32_t offset, uint8_t device) {
    if (map.empty() && device == 0) return offset;
    uint64_t base = 0;
    const swimage::EepromEntry* e = map.find(device, &base);
    // Past its own memory an offset would land in the next one.
    if (!e || offset >= e->size) KORVA_FAIL(netburn_msg::ERR_NO_LOCATION, unsigned(device), offset);
    // A device whose base is 0x100 has its offset 0x10 at 0x110.
    return uint32_t(base + offset);
}

uint64_t DeviceEnd(const DeviceMap& map, uint32_t address) {
    if (map.empty()) return uint64_t(1) << 32;
    swimage::EepromSegment at{};
    if (!map.locate(address, at)) KORVA_FAIL(netburn_msg::ERR_NO_MAPPING, address);
    // at.size counts from address to the end of its memory; the 64-bit sum can reach 4 GB without
    // wrapping.
    return uint64_t(address) + at.size;
}
