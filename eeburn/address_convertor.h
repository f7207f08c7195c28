// The EEPROMs of a switch laid end to end in the order of an image's EEPROM
// table: one linear address space over (I2C address, offset) pairs.
#pragma once

#include <cstdint>
#include <vector>

struct EepromEntry {
    uint32_t size;  // bytes, 24 bits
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

    // Reads the 8 big-endian table words at p and calls init with them.
    bool initFromBytes(const uint8_t* p);
    // Replaces the table by the 8 entries the words give (empty ones included).
    bool init(const uint32_t words[8]);
    // The EEPROM position of a linear address; {NO_ADDRESS, 0xFF, 0} when outside the table.
    EepromSegment toDevice(uint32_t linear) const;
    // The linear address of an offset in the EEPROM at address a; NO_ADDRESS when the
    // table has no such EEPROM. An empty table maps address 0 to the offset itself.
    uint32_t toLinear(uint32_t offset, uint8_t a) const;
    // The pieces of a linear range in table order; empty when any of it lies
    // outside the table or size is 0.
    std::vector<EepromSegment> split(uint32_t linear, uint32_t size) const;
    uint32_t total() const;
    void clear() { entries_.clear(); }
    const std::vector<EepromEntry>& entries() const { return entries_; }

private:
    std::vector<EepromEntry> entries_;
};
