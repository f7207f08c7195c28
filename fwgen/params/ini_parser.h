// The generic reader of ".ini" text: group lines "[text]" and parameter lines
// "name = value", with "#" and ";" comment lines. What the lines mean is up to
// the derived reader.
#pragma once

#include <cstdint>
#include <string>

#include "common/last_error.h"

class IniParser : public LastError {
public:
    virtual ~IniParser() = default;

    // Reads the file line by line and hands every group and parameter line to
    // the handlers. False with the message in err() at the first syntax error
    // or the first handler that refuses its line.
    bool read(const std::string& path);

protected:
    // The text between "[" and the first "]".
    virtual bool on_group(const std::string& group) = 0;
    // The name without trailing blanks, the value without leading blanks
    // (trailing ones are the handler's to drop).
    virtual bool on_param(const std::string& name, const std::string& value) = 0;

    std::string path_;
    int32_t line_ = 0;  // counted from 1, skipped lines included

private:
    bool parse_line(std::string line);
};
