// One parameter of the image creator: its declaration and its values per GEO id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/last_error.h"
#include "fwgen/params/geo_values.h"
#include "fwgen/params/param_kind.h"

// The most characters an ascii parameter may hold: far more than any text
// field of an image needs, and small enough that every place sized by it
// (CR-space fields, executable bytes, special fields) stays small.
constexpr uint32_t MAX_ASCII_LENGTH = 0x10000;

class EnumType;
class MessageSink;
class ParamGroup;
struct RunSettings;
struct SourceSection;

class Param : public LastError {
public:
    bool allow_geo = false;  // accepts GEO ids other than DEFAULT_GEO
    std::string name;
    std::string refname;     // may be empty
    std::string file;        // where it was declared
    int32_t line = 0;
    ParamGroup* group = nullptr;
    // The run's, given by the store that creates the parameter: assignments
    // warn and Perl code sees numbers by them.
    const RunSettings* settings = nullptr;
    MessageSink* out = nullptr;
    ParamKind kind = ParamKind::DUMMY;
    ParamRepr repr = ParamRepr::UNS;
    bool hidden = false;     // left out of every written configuration file
    bool ro = false;         // left out of written .ini files
    std::string description; // comment-formatted
    std::string default_text;  // value text right after the default; empty for "NONE"
    GeoValues values;
    bool has_range = false;
    uint32_t min32 = 0, max32 = 0;  // unsigned for uns, signed for int
    uint64_t min64 = 0, max64 = 0;  // unsigned for uns64, signed for int64
    const EnumType* enum_type = nullptr;  // enum parameters only
    uint32_t length = 0;     // maximum characters of an ascii parameter
    uint32_t addr = 0;       // byte address (addr + offset), kinds c and crspace
    const SourceSection* exe = nullptr;  // executable holding a c parameter
    uint32_t bitoffs = 0;    // crspace field inside the word at addr
    uint32_t size = 0;
    bool boot2 = false;      // crspace flag for CR-space initialisation
    std::string expr;        // expression computing the value, empty when none
    int32_t tag = 0;         // special-section tag, 0 when none (dummy only)
    uint32_t offs = 0;       // byte offset inside the special section

    // group name + "." + name
    std::string full_name() const;

    // Converts the text by repr and stores it for the GEO id with its source,
    // line and user_set. False (and the reason in err()) when the GEO id or the
    // text is refused; the stored values then stay as they were.
    bool assign(const std::string& text, const std::string& source, int32_t line, uint32_t geo, bool user_set);
    // assign() with an empty source, line -1 and user_set false.
    bool assign_default(const std::string& text, uint32_t geo);

    // The display form of the value ("0x%x", "%d", enumerator name, text, true/false);
    // empty and an error when the GEO id is not held.
    std::string value_text(uint32_t geo);
    // The form handed to Perl code: numbers (enum as its value) in hexadecimal
    // for the switch and decimal otherwise, bool as 1/0.
    std::string script_text(uint32_t geo);
    // The value as a number; 0 and an error for ascii or a GEO id not held.
    uint32_t get_u32(uint32_t geo);
    uint64_t get_u64(uint32_t geo);
    // One comment line describing the accepted values, starting with prefix.
    std::string describe(const std::string& prefix) const;
    // Writes the value at offs of a special-section buffer (little-endian
    // words whose big-endian form reads naturally), growing it with zeros.
    bool place_value(std::vector<uint8_t>& buffer, uint32_t geo);
    // The bytes place_value writes: 4, 8, or length rounded up to whole words.
    size_t field_bytes() const;

private:
    bool convert(const std::string& text, ParamValue& value);
    void warn_reassigned(const ParamValue& old_value, const ParamValue& new_value) const;
    bool held(uint32_t geo);
};
