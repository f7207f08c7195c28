// Profile strings read from INI files the way the Windows profile functions
// read them: section and key names without regard to case, the first match
// wins, blanks around names and values dropped, one pair of enclosing quotes
// removed. The file is read on every call, so edits show on the next read.
#pragma once

#include "install/runsvc/service_platform.h"

class IniProfile : public ProfileStrings {
public:
    std::string get(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& def, size_t buffer_chars) override;
};

// The same lookup in INI text.
std::string ini_lookup(const std::string& text, const std::string& section, const std::string& key,
                       const std::string& def);
