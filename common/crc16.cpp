#include "common/crc16.h"

#include <array>

#include "common/be_words.h"

namespace {

constexpr uint16_t POLY = 0x100B;

constexpr uint16_t step(uint16_t reg, unsigned bit) {
    const bool top = reg & 0x8000;
    reg = static_cast<uint16_t>((reg << 1) | (bit & 1));
    return top ? static_cast<uint16_t>(reg ^ POLY) : reg;
}

// Input bits enter at bit 0 and cannot reach bit 15 within eight steps, so the
// XORs applied while shifting one byte depend only on the register's top byte.
constexpr std::array<uint16_t, 256> make_table() {
    std::array<uint16_t, 256> table{};
    for (unsigned top = 0; top < 256; ++top) {
        uint16_t reg = static_cast<uint16_t>(top << 8);
        for (int i = 0; i < 8; ++i) reg = step(reg, 0);
        table[top] = reg;
    }
    return table;
}

constexpr std::array<uint16_t, 256> TABLE = make_table();

// Sixteen zero-input steps are linear in the register, and no input bit reaches
// bit 15 within them, so feeding 16 bits d gives d ^ HI[R >> 8] ^ LO[R & 0xFF].
// By linearity a whole word d = (h, l) gives l ^ Z16(h) ^ Z32(R), where Zn is n
// zero steps; only Z32(R) lies on the register's dependency chain.
constexpr std::array<uint16_t, 256> make_zero_steps(bool high, int steps) {
    std::array<uint16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        uint16_t reg = static_cast<uint16_t>(high ? b << 8 : b);
        for (int i = 0; i < steps; ++i) reg = step(reg, 0);
        table[b] = reg;
    }
    return table;
}

constexpr std::array<uint16_t, 256> Z16_HI = make_zero_steps(true, 16);
constexpr std::array<uint16_t, 256> Z16_LO = make_zero_steps(false, 16);
constexpr std::array<uint16_t, 256> Z32_HI = make_zero_steps(true, 32);
constexpr std::array<uint16_t, 256> Z32_LO = make_zero_steps(false, 32);

}  // namespace

void Crc16::add_byte(uint8_t byte) {
    reg_ = static_cast<uint16_t>(((reg_ << 8) | byte) ^ TABLE[reg_ >> 8]);
}

void Crc16::add(uint32_t word) {
    const unsigned high = word >> 16;
    reg_ = static_cast<uint16_t>((word & 0xFFFF) ^ Z16_HI[high >> 8] ^ Z16_LO[high & 0xFF] ^ Z32_HI[reg_ >> 8] ^
                                 Z32_LO[reg_ & 0xFF]);
}

void Crc16::finish() {
    add_byte(0);
    add_byte(0);
    reg_ ^= 0xFFFF;
}

void Crc16::add_bitwise(uint32_t word) {
    for (int i = 31; i >= 0; --i) reg_ = step(reg_, (word >> i) & 1);
}

void Crc16::finish_bitwise() {
    for (int i = 0; i < 16; ++i) reg_ = step(reg_, 0);
    reg_ ^= 0xFFFF;
}

uint16_t Crc16::of_bytes(const uint8_t* data, size_t length) {
    Crc16 crc;
    for (size_t i = 0; i + 4 <= length; i += 4) crc.add(get_be32(data + i));
    crc.finish();
    return crc.get();
}

uint16_t Crc16::of_bytes_bitwise(const uint8_t* data, size_t length) {
    Crc16 crc;
    for (size_t i = 0; i + 4 <= length; i += 4) crc.add_bitwise(get_be32(data + i));
    crc.finish_bitwise();
    return crc.get();
}
