/*
 * Translates between a linear address and an offset inside one of several EEPROMs, treating the
 * entries as laid end to end in table order. The lookups walk entries_ from the front, counting
 * off sizes, so an entry of size zero takes no room.
 */
#include "swimage/address_convertor.h"

#include "common/be_words.h"

namespace swimage {

AddressConvertor AddressConvertor::fromTable(const uint32_t* words, int count) {
    AddressConvertor c;
    for (int i = 0; i < count; ++i) c.addTableEntry(words[i]);
    return c;
}

bool AddressConvertor::initFromBytes(const uint8_t* p) {
    uint32_t words[TABLE_ENTRIES];
    for (int i = 0; i < TABLE_ENTRIES; ++i) words[i] = get_be32(p + 4 * i);
    return init(words);
}

bool AddressConvertor::init(const uint32_t words[TABLE_ENTRIES]) {
    *this = fromTable(words, TABLE_ENTRIES);
    return true;
}

EepromSegment AddressConvertor::toDevice(uint32_t linear) const {
    const std::vector<EepromSegment> s = split(linear, 1);
    return s.empty() ? EepromSegment{NO_ADDRESS, 0xFF, 0} : s.front();
}

// The size returned is the room left in that EEPROM from the offset on.
bool AddressConvertor::locate(uint32_t linear, EepromSegment& out) const {
    uint32_t left = linear;
    for (const EepromEntry& e : entries_) {
        if (left < e.size) {
            out = {left, e.i2cAddress, e.size - left};
            return true;
        }
        left -= e.size;
    }
    return false;
}

const EepromEntry* AddressConvertor::find(uint8_t a, uint64_t* base) const {
    uint64_t before = 0;
    for (const EepromEntry& e : entries_) {
        // An entry with address 0 and size 0 is empty and must not match a lookup for address 0.
        if (e.i2cAddress == a && (e.i2cAddress != 0 || e.size != 0)) {
            if (base) *base = before;
            return &e;
        }
        before += e.size;
    }
    return nullptr;
}

uint32_t AddressConvertor::toLinear(uint32_t offset, uint8_t a) const {
    // Without entries, address 0 maps one to one.
    if (entries_.empty() && a == 0) return offset;
    uint64_t base = 0;
    return find(a, &base) ? uint32_t(offset + base) : NO_ADDRESS;
}

// A range crossing an EEPROM boundary becomes several segments: with two of 0x8000, linear 0x7F00
// and size 0x200 give 0x100 bytes at 0x7F00, then 0x100 at offset 0.
std::vector<EepromSegment> AddressConvertor::split(uint32_t linear, uint32_t size) const {
    std::vector<EepromSegment> out;
    if (size == 0) return out;
    uint64_t a = linear;
    uint64_t r = size;
    for (const EepromEntry& e : entries_) {
        if (a < e.size) {
            if (e.size >= a + r) {
                out.push_back({uint32_t(a), e.i2cAddress, uint32_t(r)});
                return out;
            }
            out.push_back({uint32_t(a), e.i2cAddress, uint32_t(e.size - a)});
            r -= e.size - a;
            a = 0;
        } else {
            a -= e.size;
        }
    }
    // The range runs past the last EEPROM, so segments gathered so far are dropped, not returned
    // in part.
    return {};
}

uint32_t AddressConvertor::total() const {
    uint32_t sum = 0;
    for (const EepromEntry& e : entries_) sum += e.size;
    return sum;
}

}  // namespace swimage
