// Big-endian 32-bit words: the byte order of every image, flash and EEPROM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint32_t get_be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void put_be32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline uint16_t get_be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

inline void put_be16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Converts between a word as it lies in memory (big-endian bytes) and its value.
inline uint32_t be32_to_host(uint32_t raw) {
    return get_be32(reinterpret_cast<const uint8_t*>(&raw));
}
inline uint32_t host_to_be32(uint32_t value) {
    uint32_t raw;
    put_be32(reinterpret_cast<uint8_t*>(&raw), value);
    return raw;
}

// Appends a word big-endian to a byte vector.
inline void append_be32(std::vector<uint8_t>& out, uint32_t v) {
    const size_t at = out.size();
    out.resize(at + 4);
    put_be32(out.data() + at, v);
}
