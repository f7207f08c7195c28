// The image creator's parameter store: groups, parameters and enums, found by
// full name ("GROUP.name") or by refname. It owns every object it creates;
// an object is visible through the maps only once it has been entered.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/last_error.h"
#include "fwgen/params/enum_type.h"
#include "fwgen/params/param.h"
#include "fwgen/params/param_group.h"

class DefinitionsReader;
class MessageSink;
class MultiFile;
class OutputFiles;
class PerlBridge;
struct RunSettings;

class ParamDb : public LastError {
public:
    // The store, its parameters, definitions reader and interpreter read the
    // run's settings and print through its output; both outlive the store.
    ParamDb(const RunSettings& settings, MessageSink& out);
    ~ParamDb();
    ParamDb(const ParamDb&) = delete;
    ParamDb& operator=(const ParamDb&) = delete;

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

    // Reads the "FWParameters" definitions of the firmware source into the
    // store, applies the defaults and runs the post-definition steps. The
    // optional file replaces the Perl code of the definitions.
    bool read_definitions(const MultiFile& source, const char* perl_path);
    // Declare the built-in PSID / product_ver ascii parameters when absent.
    // Always true; a failure leaves its message in err().
    bool add_psid_param(const std::string& full_name, const std::string& kind, const std::string& addr);
    bool add_product_ver_param(const std::string& name, const std::string& kind, const std::string& addr);
    // Runs a board file (Perl assigning through the FWGEN tie class); its
    // values count as set by the user.
    bool read_board_file(const std::string& path);
    // Writes every value at DEFAULT_GEO as a ".ini" or ".brd" file; with
    // no_defaults an .ini holds only the values that differ from the defaults.
    // The file is opened through files, which puts it in place when the run
    // commits it; without it, it is put in place when the write succeeds.
    bool write_conf(const std::string& path, bool no_defaults, OutputFiles* files = nullptr);

    const RunSettings& settings() const { return settings_; }
    MessageSink& out() const { return out_; }

    // The definitions parser state, kept for the built-in declarations.
    DefinitionsReader& definitions() { return *definitions_; }
    // The embedded interpreter, started on first use.
    PerlBridge& perl();

private:
    bool write_conf_file(const std::string& path, bool no_defaults, OutputFiles& files);
    const RunSettings& settings_;
    MessageSink& out_;
    std::unique_ptr<DefinitionsReader> definitions_;
    std::unique_ptr<PerlBridge> perl_;
    std::vector<std::unique_ptr<ParamGroup>> owned_groups_;
    std::vector<std::unique_ptr<Param>> owned_params_;
    std::vector<std::unique_ptr<EnumType>> owned_enums_;
    std::map<std::string, ParamGroup*> group_map_;
    std::vector<ParamGroup*> group_list_;
    std::map<std::string, Param*> refnames_;
    std::map<std::string, Param*> names_;
    std::map<std::string, EnumType*> enums_;
};
