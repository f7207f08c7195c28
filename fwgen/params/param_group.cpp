/*
 * Looks a parameter up by its name without the group prefix.
 */
#include "fwgen/params/param_group.h"

Param* ParamGroup::find(const std::string& param_name) const {
    const auto it = params.find(param_name);
    return it == params.end() ? nullptr : it->second;
}
