// The suite's 16-bit CRC over big-endian 32-bit words (preset 0xFFFF,
// polynomial 0x100B, 16 zero bits appended, result inverted).
#pragma once

#include <cstddef>
#include <cstdint>

class Crc16 {
public:
    Crc16() = default;

    // Feeds one 32-bit word, most significant bit first.
    void add(uint32_t word);
    // Feeds the 16 zero bits and inverts the register; get() then holds the CRC.
    void finish();
    // The register's current value (the CRC after finish()).
    uint16_t get() const { return reg_; }
    // Back to the preset, ready for the next message.
    void reset() { reg_ = 0xFFFF; }

    // Bit-by-bit forms: the reference that the table form must match.
    void add_bitwise(uint32_t word);
    void finish_bitwise();

    // CRC of a byte range read as big-endian words (length rounded down to 4).
    static uint16_t of_bytes(const uint8_t* data, size_t length);
    static uint16_t of_bytes_bitwise(const uint8_t* data, size_t length);

private:
    void add_byte(uint8_t byte);
    uint16_t reg_ = 0xFFFF;
};
