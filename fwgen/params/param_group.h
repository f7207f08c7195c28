// A group of parameters: the part of a full name before the dot.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Param;

class ParamGroup {
public:
    std::string name;
    std::string file;  // where it was declared
    int32_t line = 0;
    std::string description;  // comment-formatted
    std::map<std::string, Param*> params;   // by parameter name
    std::vector<Param*> list;               // declaration order
    std::map<std::string, int> redeclared;  // redeclaration counter per name, for renaming

    // The parameter of that name, or nullptr.
    Param* find(const std::string& param_name) const;
};
