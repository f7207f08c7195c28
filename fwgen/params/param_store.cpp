/*
 * Creates groups, parameters and enums, makes them findable and answers lookups by name. Creation
 * puts an object in an owning vector and hands out a raw pointer, which stays good as the vector
 * grows because each object has its own heap block. Entering then copies that pointer into the
 * lookup maps, so names must be filled in between the two steps.
 */
#include "fwgen/params/param_store.h"

#include "fwgen/params/param_messages.h"

ParamGroup* ParamStore::create_group(const std::string& name, const std::string& file, int32_t line) {
    auto group = std::make_unique<ParamGroup>();
    group->name = name;
    group->file = file;
    group->line = line;
    owned_groups_.push_back(std::move(group));
    return owned_groups_.back().get();
}

Param* ParamStore::create_param(ParamGroup& group, const std::string& name, const std::string& file, int32_t line) {
    auto param = std::make_unique<Param>();
    param->name = name;
    param->file = file;
    param->line = line;
    param->group = &group;
    param->settings = &settings_;
    param->out = &out_;
    owned_params_.push_back(std::move(param));
    return owned_params_.back().get();
}

EnumType* ParamStore::create_enum(const std::string& name, const std::string& file, int32_t line) {
    auto enum_type = std::make_unique<EnumType>();
    enum_type->name = name;
    enum_type->file = file;
    enum_type->line = line;
    owned_enums_.push_back(std::move(enum_type));
    return owned_enums_.back().get();
}

void ParamStore::enter_group(ParamGroup& group) {
    group_map_[group.name] = &group;
    group_list_.push_back(&group);
}

// The keys are taken here, once: changing the name, group or refname afterwards leaves the maps
// under the old key. A repeated name replaces the map entry, yet the group's list gains a second
// element.
void ParamStore::enter_param(Param& param) {
    param.group->params[param.name] = &param;
    param.group->list.push_back(&param);
    names_[param.full_name()] = &param;
    if (!param.refname.empty()) refnames_[param.refname] = &param;
}

void ParamStore::enter_enum(EnumType& enum_type) { enums_[enum_type.name] = &enum_type; }

namespace {
template <typename T>
T* lookup(const std::map<std::string, T*>& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}
}  // namespace

Param* ParamStore::find(const std::string& full_name) const { return lookup(names_, full_name); }
Param* ParamStore::find_refname(const std::string& refname) const { return lookup(refnames_, refname); }
ParamGroup* ParamStore::find_group(const std::string& name) const { return lookup(group_map_, name); }
EnumType* ParamStore::find_enum(const std::string& name) const { return lookup(enums_, name); }

bool ParamStore::require(const std::string& full_name) {
    if (find(full_name)) return true;
    return fail(fwgen_params_msg::NO_SUCH_PARAM, full_name.c_str());
}

// Walks the name map, so a parameter that was created but not entered keeps its sources. Only the
// source text goes; value, line and user_set stay.
void ParamStore::clear_sources() {
    for (const auto& [name, param] : names_)
        for (size_t i = 0; i < param->values.size(); ++i) param->values.value_at(i).source.clear();
}
