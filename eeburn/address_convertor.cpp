/*
 * Maps linear addresses to EEPROM offsets and back by walking one ordered table and counting off
 * entry sizes. init replaces that table, and the lookups only read it. toDevice is a split of one
 * byte, so both share the same bounds.
 */
#include "eeburn/address_convertor.h"

#include "common/be_words.h"
#include "swimage/switch_layout.h"

bool AddressConvertor::initFromBytes(const uint8_t* p) {
    uint32_t words[swimage::TABLE_ENTRIES];
    for (int i = 0; i < swimage::TABLE_ENTRIES; ++i) words[i] = get_be32(p + 4 * i);
    return init(words);
}

bool AddressConvertor::init(const uint32_t words[8]) {
    entries_.clear();
    for (int i = 0; i < swimage::TABLE_ENTRIES; ++i)
        entries_.push_back({swimage::entry_size(words[i]), uint8_t(swimage::entry_address(words[i]))});
    return true;
}

EepromSegment AddressConvertor::toDevice(uint32_t linear) const {
    const std::vector<EepromSegment> s = split(linear, 1);
    return s.empty() ? EepromSegment{NO_ADDRESS, 0xFF, 0} : s.front();
}

uint32_t AddressConvertor::toLinear(uint32_t offset, uint8_t a) const {
    if (entries_.empty() && a == 0) return offset;
    uint32_t before = 0;
    for (const EepromEntry& e : entries_) {
        // Entries with I2C address 0 are never matched, though their size still shifts those
        // behind them.
        if (e.i2cAddress != 0 && e.i2cAddress == a) return offset + before;
        before += e.size;
    }
    return NO_ADDRESS;
}

std::vector<EepromSegment> AddressConvertor::split(uint32_t linear, uint32_t size) const {
    std::vector<EepromSegment> out;
    if (size == 0) return out;
    // 64 bits keep a + r from wrapping near the top of the 32-bit range.
    uint64_t a = linear;
    uint64_t r = size;
    for (const EepromEntry& e : entries_) {
        if (a < e.size) {
            if (e.size >= a + r) {
                out.push_back({uint32_t(a), e.i2cAddress, uint32_t(r)});
                return out;
            }
            // With two 0x8000 entries, 0x20 bytes at 0x7FF0 give 0x10 here and 0x10 at offset 0 of
            // the next.
            out.push_back({uint32_t(a), e.i2cAddress, uint32_t(e.size - a)});
            r -= e.size - a;
            a = 0;
        } else {
            a -= e.size;
        }
    }
    // The table ended before the range did, so pieces already gathered are dropped.
    return {};
}

uint32_t AddressConvertor::total() const {
    uint32_t sum = 0;
    for (const EepromEntry& e : entries_) sum += e.size;
    return sum;
}
