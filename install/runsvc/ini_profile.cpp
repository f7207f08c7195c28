/*
 * Reads a whole INI file into memory and searches its text line by line, from the top, for a key
 * inside a section. A file that cannot be opened counts as empty text, so the caller's default
 * comes back.
 */
#include "install/runsvc/ini_profile.h"

#include <fstream>
#include <sstream>
#include <strings.h>

namespace {

std::string trim(const std::string& s) {
    // The carriage return is among the blanks because the file is read in binary, which keeps the
    // one in each "\r\n".
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool same_name(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string unquote(const std::string& value) {
    // The size check keeps a lone quote, both front and back of its string, from counting as a
    // pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::string ini_lookup(const std::string& text, const std::string& section, const std::string& key,
                       const std::string& def) {
    std::istringstream in(text);
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            const size_t close = t.find(']');
            // A header without a closing bracket ends the current section and opens none. A
            // section that appears twice is searched in both places.
            in_section = close != std::string::npos && same_name(trim(t.substr(1, close - 1)), section);
            continue;
        }
        if (!in_section) continue;
        const size_t eq = t.find('=');
        if (eq == std::string::npos || !same_name(trim(t.substr(0, eq)), key)) continue;
        return unquote(trim(t.substr(eq + 1)));
    }
    return def;
}

std::string IniProfile::get(const std::string& file, const std::string& section, const std::string& key,
                            const std::string& def, size_t buffer_chars) {
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) {
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::string value = ini_lookup(text, section, key, def);
    // Leaves room for the terminating NUL: with 4 characters "hello" becomes "hel". Zero means no
    // limit, and the default is cut as well.
    if (buffer_chars && value.size() >= buffer_chars) value.resize(buffer_chars - 1);
    return value;
}
