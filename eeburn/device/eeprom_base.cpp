/*
 * Shared behaviour of devices and image files: the convertor splits a linear range into pieces
 * inside single EEPROMs, which go in order to the derived class's read.
 */
#include "eeburn/device/eeprom_base.h"

#include "eeburn/device/device_messages.h"

namespace eeburn {

bool EepromBase::open(const char*) { return fail(eeburn_device_msg::OPEN_NOT_SUPPORTED); }

bool EepromBase::linearSegments(uint32_t address, uint32_t size, std::vector<swimage::EepromSegment>& out) {
    if (!conv_) return fail(eeburn_device_msg::NO_CONVERTOR);
    out = conv_->split(address, size);
    if (out.empty()) return fail(eeburn_device_msg::NO_CONVERSION, address, size, conv_->total());
    return true;
}

bool EepromBase::readLinear(uint32_t address, uint32_t size, std::vector<uint8_t>& out) {
    std::vector<swimage::EepromSegment> segments;
    if (!linearSegments(address, size, segments)) return false;
    // A failing piece leaves the earlier ones appended to out.
    for (const swimage::EepromSegment& s : segments)
        if (!read(s.i2cAddress, s.offset, s.size, out)) return false;
    return true;
}

}  // namespace eeburn
