// An enumeration declared by the definitions: named u32 values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/last_error.h"

class EnumType : public LastError {
public:
    std::string name;
    std::string file;  // where it was declared
    int32_t line = 0;
    std::map<std::string, uint32_t> values;  // enumerator name (case-sensitive) to value
    std::vector<std::string> names;          // enumerator names in declaration order

    // Appends an enumerator; a name given twice keeps its first place and takes the new value.
    void add(const std::string& enumerator, uint32_t value);
    // The value of the enumerator, or nullptr.
    const uint32_t* find(const std::string& enumerator) const;
};
