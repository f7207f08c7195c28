#include "fwgen/image/source_section.h"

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

bool SourceSection::add_data_line(std::string_view line) {
    const size_t old_size = data.size();
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* const end = p + line.size();
    // One pass: the data part ends at the first character that is neither a
    // separator nor a digit (a comment, the line end), so a run stops either at
    // a separator or at the end of the data part. A last pair without a
    // separator after it is taken as a byte.
    while (p < end) {
        const unsigned char c = *p;
        if (c == ' ' || c == '\t') {
            ++p;
            continue;
        }
        if (HEX[c] == NOT_HEX) break;
        const auto* run = p;
        while (p < end && HEX[*p] != NOT_HEX) ++p;
        if (p - run != 2) {
            data.resize(old_size);
            return false;
        }
        data.push_back(uint8_t(HEX[run[0]] << 4 | HEX[run[1]]));
    }
    return true;
}
