/*
 * Stores enumerators and looks them up by name.
 */
#include "fwgen/params/enum_type.h"

void EnumType::add(const std::string& enumerator, uint32_t value) {
    // Runs before the map write, after which the name would already be found.
    if (values.find(enumerator) == values.end()) names.push_back(enumerator);
    values[enumerator] = value;
}

const uint32_t* EnumType::find(const std::string& enumerator) const {
    const auto it = values.find(enumerator);
    return it == values.end() ? nullptr : &it->second;
}
