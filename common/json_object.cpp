/*
 * Builds a JSON object as one growing string. Each typed adder turns its value into JSON text and
 * hands it to member(), which appends a separator, the escaped key and the value; the braces come
 * only when the object is read out. Keys and text values both pass through json_string(), which
 * asks utf8_length() whether a high byte begins real UTF-8.
 */
#include "common/json_object.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at text[at], 0 if none starts there.
size_t utf8_length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t n;
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
    else return 0;
    // Checked before the following bytes are read, so a sequence cut off by the end of the text is
    // never indexed past it.
    if (at + n > text.size()) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    const unsigned char second = byte(at + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90))
        return 0;
    return n;
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char escape[8];
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (const size_t n = utf8_length(text, i)) {
                out.append(text.substr(i, n));
                // The loop's own ++i steps over the last byte of the sequence.
                i += n - 1;
            } else {
                // A stray byte becomes the two-byte UTF-8 form of its Latin-1 character: 0xE9
                // gives 0xC3 0xA9.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::member(std::string_view key, const std::string& json) {
    if (!members_.empty()) members_ += ", ";
    members_ += json_string(key) + ": " + json;
    return *this;
}

JsonObject& JsonObject::text(std::string_view key, std::string_view value) { return member(key, json_string(value)); }
JsonObject& JsonObject::number(std::string_view key, uint64_t value) { return member(key, std::to_string(value)); }
JsonObject& JsonObject::boolean(std::string_view key, bool value) { return member(key, value ? "true" : "false"); }
JsonObject& JsonObject::null(std::string_view key) { return member(key, "null"); }
JsonObject& JsonObject::raw(std::string_view key, const std::string& json) { return member(key, json); }
