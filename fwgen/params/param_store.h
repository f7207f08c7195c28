// The image creator's parameter store: groups, parameters and enums, found by
// full name ("GROUP.name") or by refname. It owns every object it creates;
// an object is visible through the maps only once it has been entered. The
// definitions reader, the interpreter and the configuration files work on it;
// it knows none of them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/last_error.h"
#include "fwgen/params/enum_type.h"
#include "fwgen/params/param.h"
#include "fwgen/params/param_group.h"

class MessageSink;
struct RunSettings;

class ParamStore : public LastError {
public:
    // The store and its parameters read the run's settings and print through
    // its output; both outlive the store.
    ParamStore(const RunSettings& settings, MessageSink& out) : settings_(settings), out_(out) {}
    ParamStore(const ParamStore&) = delete;
    ParamStore& operator=(const ParamStore&) = delete;

    bool print_refnames = false;   // -print_refnames: written files name refnames
    std::string conf_header;       // configuration header text (inipref, or the written template)
    std::string perl_code;         // text of the last PERL element, or the replacement text
    std::string perl_replacement;  // content of the -perl file

    // New objects owned by the store, not yet in any map (a parameter is not
    // yet in its group either). Their fields are filled by the caller.
    ParamGroup* create_group(const std::string& name, const std::string& file, int32_t line);
    Param* create_param(ParamGroup& group, const std::string& name, const std::string& file, int32_t line);
    EnumType* create_enum(const std::string& name, const std::string& file, int32_t line);

    // Make an object visible: a group in the group map and list; a parameter in
    // its group's map and list, the name map and, with a refname, the refname map;
    // an enum in the enum map. Uniqueness is the caller's check.
    void enter_group(ParamGroup& group);
    void enter_param(Param& param);
    void enter_enum(EnumType& enum_type);

    // Lookups; nullptr when absent.
    Param* find(const std::string& full_name) const;
    Param* find_refname(const std::string& refname) const;
    ParamGroup* find_group(const std::string& name) const;
    EnumType* find_enum(const std::string& name) const;
    // False, with "Parameter %s does not exist." as the store's error, when absent.
    bool require(const std::string& full_name);

    // Declaration order, and the maps in byte-wise key order.
    const std::vector<ParamGroup*>& groups() const { return group_list_; }
    const std::map<std::string, Param*>& names() const { return names_; }
    const std::map<std::string, Param*>& refnames() const { return refnames_; }
    const std::map<std::string, EnumType*>& enums() const { return enums_; }

    // Empties the source of every value, so that no later assignment warns.
    void clear_sources();

    // The expression pass: every parameter with an expression that the user
    // did not set takes its result, in declaration order. False with the
    // message in err() at the first failure.
    bool run_expressions();

    const RunSettings& settings() const { return settings_; }
    MessageSink& out() const { return out_; }

private:
    const RunSettings& settings_;
    MessageSink& out_;
    std::vector<std::unique_ptr<ParamGroup>> owned_groups_;
    std::vector<std::unique_ptr<Param>> owned_params_;
    std::vector<std::unique_ptr<EnumType>> owned_enums_;
    std::map<std::string, ParamGroup*> group_map_;
    std::vector<ParamGroup*> group_list_;
    std::map<std::string, Param*> refnames_;
    std::map<std::string, Param*> names_;
    std::map<std::string, EnumType*> enums_;
};
