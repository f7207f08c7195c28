#include "netburn/device_map.h"

#include "korva/korva_error.h"
#include "netburn/messages.h"

#define KORVA_UNIT "fwimage"

void DeviceMap::Addr2OffsetDev(uint32_t address, uint32_t& offset, uint8_t& device) const {
    if (entries_.empty()) {
        offset = address;
        device = 0;
        return;
    }
    uint32_t left = address;
    for (const Entry& e : entries_) {
        if (left < e.size) {
            offset = left;
            device = e.device;
            return;
        }
        left -= e.size;
    }
    KORVA_FAIL(netburn_msg::ERR_NO_MAPPING, address);
}

uint32_t DeviceMap::OffsetDev2Addr(uint32_t offset, uint8_t device) const {
    if (entries_.empty() && device == 0) return offset;
    uint64_t before = 0;
    for (const Entry& e : entries_) {
        // Past its own memory an offset would land in the next one.
        if (e.device == device && offset < e.size) return uint32_t(before + offset);
        if (e.device == device) break;
        before += e.size;
    }
    KORVA_FAIL(netburn_msg::ERR_NO_LOCATION, unsigned(device), offset);
}

uint64_t DeviceMap::DeviceEnd(uint32_t address) const {
    if (entries_.empty()) return uint64_t(1) << 32;
    uint64_t end = 0;
    for (const Entry& e : entries_) {
        end += e.size;
        if (address < end) return end;
    }
    KORVA_FAIL(netburn_msg::ERR_NO_MAPPING, address);
}
