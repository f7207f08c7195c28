// The reader of the firmware's parameter definitions: an XML document of
// groups, params, enums and directives, fed to expat line by line so that
// every message names the line (and, after a source element, the file) it
// came from. It lives as long as its store, because the built-in
// declarations of the image side go through the same handlers afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/last_error.h"
#include "common/numbers.h"

class EnumType;
class MultiFile;
class Param;
class ParamGroup;
class ParamStore;
class PerlHost;

// A description as configuration-file comment lines: "\n;;;;; " before the
// first line and each further line that is not a comment already, "\n" at
// the end. strip_all removes every trailing newline and blank first.
std::string format_comment(const std::string& text, bool strip_all);

class DefinitionsReader {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    // Reads into the store; the Perl code of the definitions runs in the
    // host's interpreter.
    DefinitionsReader(ParamStore& db, PerlHost& perl);

    // The whole of ParamDb::read_definitions; false with the message in the store.
    bool read(const MultiFile& source, const char* perl_path);
    bool add_psid_param(const std::string& full_name, const std::string& kind, const std::string& addr);
    bool add_product_ver_param(const std::string& name, const std::string& kind, const std::string& addr);

    // The XML parser's callbacks.
    void element_start(const char* element, const char** attributes);
    void element_end(const char* element);
    void character_data(const char* data, int length);

private:
    // Records the first error: later callbacks then do nothing.
    bool fail(const char* fmt, ...) FWSUITE_PRINTF(2, 3);
    // The start and end handlers; a start handler returns false after fail().
    bool group_start();
    void group_end();
    bool enum_start();
    void enum_end();
    bool param_start();
    void param_end();
    bool inipref_start();
    void inipref_end();
    void perl_start();
    void perl_end();
    bool set_default_start();
    bool source_start();

    // The param start, by repr and by kind, after its name checks.
    bool param_repr(Param& p, const std::string& enum_name);
    bool param_kind(Param& p);
    bool param_location(Param& p);

    // Attribute readers over the current element; each fails with its message.
    const std::string* attr(const char* name) const;
    bool require_attr(const char* name, const char* why);
    bool flag_attr(const char* name, bool& out);
    bool u32_attr(const char* name, uint32_t& out);
    bool i32_attr(const char* name, int32_t& out);
    bool u64_attr(const char* name, uint64_t& out);
    bool i64_attr(const char* name, int64_t& out);
    template <typename T>
    bool number_attr(const char* name, NumStatus (*parse)(const char*, T&), T& out);
    // Fails for attribute name, whose value does not fit field (in words).
    bool beyond(const char* name, const std::string& field);

    void trace_start(const char* what) const;
    void trace_end(const char* what) const;
    // Runs a param start and end from code, as if they stood in the document
    // at the current file and line.
    bool declare_builtin(const Attributes& attributes);

    ParamStore& db_;
    PerlHost& perl_;
    bool debug_;
    bool failed_ = false;
    std::string file_;
    int32_t line_ = 0;
    const MultiFile* source_ = nullptr;
    ParamGroup* group_ = nullptr;
    Param* param_ = nullptr;
    EnumType* enum_ = nullptr;
    std::string text_;
    bool group_description_pending_ = false;
    std::string element_;
    Attributes attributes_;                     // document order
    std::map<std::string, std::string> attr_map_;
    std::map<std::string, std::string> defaults_;  // the defaultable attributes of param
};
