/*
 * Turns GUIDs and words into hexadecimal text and reads them back strictly: parse_hex checks the
 * digits and leaves the range to the common parsers.
 */
#include "korva/wire_numbers.h"

#include <algorithm>
#include <cctype>

#include "common/last_error.h"
#include "common/numbers.h"

namespace korva {

namespace {

// A bare "0x" has no digits after it and doesn't count as a prefix; both parsers then refuse it.
bool has_prefix(std::string_view text) { return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

// Only digits, then read whole within the type.
template <typename T>
bool parse_hex(std::string_view text, std::string_view digits, T& value) {
    // Signs and blanks fail here. The cast matters because isxdigit is undefined for negative char
    // values.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return isxdigit((unsigned char)c); }))
        return false;
    // A string_view need not end in a zero byte, which c_str() supplies.
    const std::string whole(text);
    if constexpr (sizeof(T) == 8) return parse_hex_u64(whole.c_str(), value) == NumStatus::OK;
    else return parse_hex_u32(whole.c_str(), value) == NumStatus::OK;
}

}  // namespace

std::string guid_text(uint64_t guid) { return format_text("0x%016llx", static_cast<unsigned long long>(guid)); }

std::string word_text(uint32_t word) { return format_text("0x%x", word); }

bool parse_guid(std::string_view text, uint64_t& value) {
    return parse_hex(text, has_prefix(text) ? text.substr(2) : text, value);
}

bool parse_word(std::string_view text, uint32_t& value) {
    return has_prefix(text) && parse_hex(text, text.substr(2), value);
}

}  // namespace korva
