/*
 * Reads a file line by line, strips comments and blanks, and passes what remains to the derived
 * reader's handlers. path_ and line_ are set before a handler runs, so it can name the place in
 * its messages; the first false ends the reading.
 */
#include "fwgen/params/ini_parser.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "fwgen/params/param_messages.h"

namespace {
constexpr char BLANKS[] = " \t";
}

bool IniParser::read(const std::string& path) {
    path_ = path;
    line_ = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(fwgen_params_msg::CANT_OPEN_INI, path.c_str(), strerror(errno));
    for (std::string line; std::getline(in, line);) {
        ++line_;
        if (!parse_line(std::move(line))) return false;
    }
    // A directory opens like a file but cannot be read: it is no empty file.
    if (in.bad()) return fail(fwgen_params_msg::CANT_OPEN_INI, path.c_str(), strerror(errno));
    return true;
}

bool IniParser::parse_line(std::string line) {
    // The file is opened in binary mode, so CRLF endings arrive with their "\r"; everything from
    // the first one on is dropped.
    const size_t cr = line.find('\r');
    if (cr != std::string::npos) line.resize(cr);
    const size_t first = line.find_first_not_of(BLANKS);
    if (first == std::string::npos) return true;
    line.erase(0, first);
    if (line[0] == '#' || line[0] == ';') return true;

    const char* f = path_.c_str();
    if (line[0] == '[') {
        const size_t close = line.find(']');
        if (close == std::string::npos) return fail(fwgen_params_msg::INI_GROUP_SYNTAX, f, line_);
        // Text after the "]" is ignored.
        return on_group(line.substr(1, close - 1));
    }
    // The first "=" splits the line, so a value may contain more: "a = b=c" gives "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return fail(fwgen_params_msg::INI_SYNTAX, f, line_);
    if (eq == 0) return fail(fwgen_params_msg::INI_NAME_SYNTAX, f, line_);
    const size_t value = line.find_first_not_of(BLANKS, eq + 1);
    if (value == std::string::npos) return fail(fwgen_params_msg::INI_VALUE_SYNTAX, f, line_);
    // A one-character name is a name like any other.
    const size_t name_end = line.find_last_not_of(BLANKS, eq - 1) + 1;
    return on_param(line.substr(0, name_end), line.substr(value));
}
