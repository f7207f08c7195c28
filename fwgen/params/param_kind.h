// The kinds and representations of parameters, with the texts that the
// definitions use for them.
#pragma once

#include <cstdint>
#include <string>

enum class ParamKind : uint32_t {
    C = 0,        // "c": inside an executable section, at a byte address of it
    CRSPACE = 1,  // "crspace": a bit field of a CR-space word that the image initialises
    DUMMY = 2,    // "dummy": no location; read by name, or placed through tag/offs
};

enum class ParamRepr : uint32_t {
    UNS = 0,    // "uns"
    INT = 1,    // "int"
    UNS64 = 2,  // "uns64"
    INT64 = 3,  // "int64"
    ENUM = 4,   // "enum"
    ASCII = 5,  // "ascii" or "ASCII"
    BOOL = 6,   // "bool"
};

// False when the text names no kind / no representation.
bool parse_kind(const std::string& text, ParamKind& kind);
bool parse_repr(const std::string& text, ParamRepr& repr);

// The representations held in value64 rather than value32.
inline bool is_64bit(ParamRepr repr) { return repr == ParamRepr::UNS64 || repr == ParamRepr::INT64; }
