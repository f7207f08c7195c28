// Reads a configuration file into the parameter store: an ".ini" file line by
// line, or a ".brd" board file through the embedded interpreter.
#pragma once

#include <cstdint>
#include <string>

#include "fwgen/params/geo_values.h"
#include "fwgen/params/ini_parser.h"

class ParamDb;

// The suffix of a configuration file name, in lower case; empty for a name
// too short to have one.
std::string conf_suffix(const std::string& path);

class ConfFileReader : public IniParser {
public:
    // Assigns every value of the file, as set by the user. False with the
    // message in err() at the first failure; earlier values stay assigned.
    bool read(const std::string& path, ParamDb& db);

protected:
    bool on_group(const std::string& group) override;
    bool on_param(const std::string& name, const std::string& value) override;

private:
    std::string group_;             // empty before the first group line
    uint32_t group_geo_ = DEFAULT_GEO;
    ParamDb* db_ = nullptr;
};
