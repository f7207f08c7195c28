// Numbers as they travel in requests and answers. GUIDs go out as "0x" and
// 16 lower-case hexadecimal digits; memory words and device addresses as
// "0x" and as many digits as the value needs; counts, ports and sizes in
// decimal (common's parse_dec_u32 reads those).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

std::string guid_text(uint64_t guid);
std::string word_text(uint32_t word);

// A GUID: hexadecimal digits, "0x" or "0X" before them or not; nothing else
// (no blanks, no sign), and within 64 bits.
bool parse_guid(std::string_view text, uint64_t& value);
// A word or address: "0x" or "0X" and hexadecimal digits within 32 bits.
bool parse_word(std::string_view text, uint32_t& value);

}  // namespace korva
