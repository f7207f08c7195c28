#include "fwgen/source/source_section.h"

#include <array>

namespace {

constexpr uint8_t NOT_HEX = 0xFF;

constexpr std::array<uint8_t, 256> make_hex_table() {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = NOT_HEX;
    for (int c = '0'; c <= '9'; ++c) t[c] = uint8_t(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[c] = uint8_t(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[c] = uint8_t(c - 'A' + 10);
    return t;
}
constexpr std::array<uint8_t, 256> HEX = make_hex_table();

}  // namespace

bool append_data_line(std::string_view line, std::vector<uint8_t>& data) {
    const size_t old_size = data.size();
    // Every byte takes at least two characters and a separator, save the last.
    data.resize(old_size + (line.size() + 1) / 3);
    uint8_t* out = data.data() + old_size;
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* const end = p + line.size();
    // Firmware sources write every byte as two digits and a blank: take those
    // three characters at a time while the line keeps to that form.
    while (end - p >= 3 && (HEX[p[0]] | HEX[p[1]]) < 16 && (p[2] == ' ' || p[2] == '\t')) {
        *out++ = uint8_t(HEX[p[0]] << 4 | HEX[p[1]]);
        p += 3;
    }
    // The general rule: the data part ends at the first character that is
    // neither a separator nor a digit (a comment, the line end), so a run of
    // digits stops at a separator or at the end of the data part, and must be
    // two digits long. A last pair without a separator after it is taken as a byte.
    while (p < end) {
        const unsigned char c = *p;
        if (c == ' ' || c == '\t') {
            ++p;
            continue;
        }
        const uint8_t high = HEX[c];
        if (high == NOT_HEX) break;
        const uint8_t low = p + 1 < end ? HEX[p[1]] : NOT_HEX;
        if (low == NOT_HEX || (p + 2 < end && HEX[p[2]] != NOT_HEX)) {
            data.resize(old_size);
            return false;
        }
        *out++ = uint8_t(high << 4 | low);
        p += 2;
    }
    data.resize(size_t(out - data.data()));
    return true;
}
