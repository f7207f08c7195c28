// The EEPROMs of a switch laid end to end in the order of an image's EEPROM
// table: one linear address space over (I2C address, offset) pairs. The switch
// burner fills it from a boot section's table, the remote burner and the text
// image file from DEVMAP lines, and the image creator places its records by it.
#pragma once

#include <cstdint>
#include <vector>

#include "swimage/switch_layout.h"

namespace swimage {

struct EepromEntry {
    uint32_t size;  // bytes
    uint8_t i2cAddress;
};

// A piece of a linear range inside one EEPROM.
struct EepromSegment {
    uint32_t offset;
    uint8_t i2cAddress;
    uint32_t size;
};

class AddressConvertor {
public:
    static constexpr uint32_t NO_ADDRESS = 0xFFFFFFFF;

    // The EEPROMs that count table words name, in order (empty ones included).
    static AddressConvertor fromTable(const uint32_t* words, int count);

    // Reads the 8 big-endian table words at p and calls init with them.
    bool initFromBytes(const uint8_t* p);
    // Replaces the table by the 8 entries the words give (empty ones included).
    bool init(const uint32_t words[TABLE_ENTRIES]);
    // Appends the EEPROM that one table word names.
    void addTableEntry(uint32_t word) { add(entry_size(word), uint8_t(entry_address(word))); }
    // Appends an EEPROM after the others.
    void add(uint32_t size, uint8_t i2cAddress) { entries_.push_back({size, i2cAddress}); }

    // The EEPROM position of a linear address; {NO_ADDRESS, 0xFF, 0} when outside the table.
    EepromSegment toDevice(uint32_t linear) const;
    // The EEPROM position of a linear address with the bytes left in that
    // EEPROM from there; false when outside the table.
    bool locate(uint32_t linear, EepromSegment& out) const;
    // The linear address of an offset in the EEPROM at address a; NO_ADDRESS when the
    // table has no such EEPROM. An empty table maps address 0 to the offset itself.
    uint32_t toLinear(uint32_t offset, uint8_t a) const;
    // The first entry naming the EEPROM at address a, and the linear address
    // where it begins; null when none does. An empty entry (a table word of 0)
    // names no EEPROM.
    const EepromEntry* find(uint8_t a, uint64_t* base = nullptr) const;
    // The pieces of a linear range in table order; empty when any of it lies
    // outside the table or size is 0.
    std::vector<EepromSegment> split(uint32_t linear, uint32_t size) const;
    uint32_t total() const;
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<EepromEntry>& entries() const { return entries_; }

private:
    std::vector<EepromEntry> entries_;
};

}  // namespace swimage
