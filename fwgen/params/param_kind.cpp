/*
 * Turns definition texts into enumerators by exact, case-sensitive comparison; an unknown text
 * returns false and leaves the caller's variable unchanged.
 */
#include "fwgen/params/param_kind.h"

bool parse_kind(const std::string& text, ParamKind& kind) {
    if (text == "c") kind = ParamKind::C;
    else if (text == "crspace") kind = ParamKind::CRSPACE;
    else if (text == "dummy") kind = ParamKind::DUMMY;
    else return false;
    return true;
}

// Only ascii has two spellings; "Ascii" or "UNS" is refused.
bool parse_repr(const std::string& text, ParamRepr& repr) {
    if (text == "uns") repr = ParamRepr::UNS;
    else if (text == "int") repr = ParamRepr::INT;
    else if (text == "uns64") repr = ParamRepr::UNS64;
    else if (text == "int64") repr = ParamRepr::INT64;
    else if (text == "enum") repr = ParamRepr::ENUM;
    else if (text == "ascii" || text == "ASCII") repr = ParamRepr::ASCII;
    else if (text == "bool") repr = ParamRepr::BOOL;
    else return false;
    return true;
}
