// One JSON object on one line, for the tools' machine-readable output: members
// in the order added, texts escaped so that any bytes a device holds (a VSD is
// raw board data) still give valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class JsonObject {
public:
    JsonObject& text(std::string_view key, std::string_view value);
    JsonObject& number(std::string_view key, uint64_t value);
    JsonObject& boolean(std::string_view key, bool value);
    JsonObject& null(std::string_view key);
    // A member whose value is already JSON (a nested object).
    JsonObject& raw(std::string_view key, const std::string& json);
    // The object, "{...}".
    std::string str() const { return "{" + members_ + "}"; }

private:
    JsonObject& member(std::string_view key, const std::string& json);
    std::string members_;
};

// A JSON string literal of the bytes: quotes, backslashes and control
// characters escaped, and bytes that are not UTF-8 taken as Latin-1.
std::string json_string(std::string_view text);
