/*
 * Turns the text of a value into typed form for one GEO id and gives it back as text, number or
 * image bytes. Assignments run through convert(), which checks the text by repr and fills only the
 * members that repr uses; assign() then stores the result in values. Readers first pass through
 * held(), so a missing GEO id leaves an error and yields an empty text or 0. The group, settings
 * and out pointers are used without a null check, so they must be set before a value is assigned.
 */
#include "fwgen/params/param.h"

#include <strings.h>

#include "common/numbers.h"
#include "fwgen/params/enum_type.h"
#include "common/message_sink.h"
#include "fwgen/params/param_group.h"
#include "fwgen/params/param_messages.h"
#include "fwgen/params/run_settings.h"

std::string Param::full_name() const { return group->name + "." + name; }

// The empty source keeps the next assign() for this GEO id quiet, since the warning needs a named
// earlier source.
bool Param::assign_default(const std::string& text, uint32_t geo) { return assign(text, "", -1, geo, false); }

bool Param::assign(const std::string& text, const std::string& source, int32_t line_no, uint32_t geo, bool user_set) {
    const char* g = group->name.c_str();
    const char* n = name.c_str();
    if (!allow_geo && geo != DEFAULT_GEO) return fail(fwgen_params_msg::NON_DEFAULT_GEO, g, n, geo);

    // The value is built aside and stored only once accepted, so a refused text
    // neither changes an entry nor creates one.
    const ParamValue* old_entry = values.find(geo);
    const ParamValue old_value = old_entry ? *old_entry : ParamValue();
    // Starting from the old entry carries over the members that convert() leaves alone, such as
    // text for an uns parameter.
    ParamValue new_value = old_value;
    if (!convert(text, new_value)) return false;

    // Only a value accepted by convert() gets here, and defaults or cleared sources count as no
    // earlier assignment. Assigning the same value twice from named sources still warns.
    if (settings->warnings && !old_value.source.empty()) warn_reassigned(old_value, new_value);
    new_value.source = source;
    new_value.line = line_no;
    new_value.user_set = user_set;
    values.find_or_add(geo) = new_value;
    return true;
}

// Each case checks everything before it writes, so value is untouched when false is returned.
// Parsing uses number, while messages quote text as it was written.
bool Param::convert(const std::string& text, ParamValue& value) {
    const char* g = group->name.c_str();
    const char* n = name.c_str();
    std::string number = text;
    if (repr == ParamRepr::UNS || repr == ParamRepr::INT || is_64bit(repr)) {
        // The fraction is cut off as text, without rounding: "3.9" is parsed as "3" and "-1.5" as
        // "-1". Enum, ascii and bool texts keep their dots.
        const size_t dot = text.find('.');
        if (dot != std::string::npos) {
            if (settings->warnings) out->print(fwgen_params_msg::FLOAT_TRUNCATED, text.c_str(), n);
            number.resize(dot);
        }
    }
    const char* t = text.c_str();
    // A number beyond its type is refused rather than saturated: the value the
    // image would carry is not the one written.
    const auto read = [&](NumStatus status, const char* invalid, const char* type) {
        if (status == NumStatus::INVALID) return fail(invalid, g, n, t);
        if (status == NumStatus::OUT_OF_RANGE) return fail(fwgen_params_msg::BEYOND_TYPE, g, n, t, type);
        return true;
    };
    switch (repr) {
    case ParamRepr::UNS: {
        uint32_t v = 0;
        if (!read(parse_auto_u32(number.c_str(), v), fwgen_params_msg::INVALID_UNSIGNED, fwgen_params_msg::TYPE_UNS))
            return false;
        if (has_range && (v < min32 || v > max32)) return fail(fwgen_params_msg::RANGE_UNS, g, n, v, min32, max32);
        value.value32 = v;
        return true;
    }
    case ParamRepr::INT: {
        int32_t v = 0;
        if (!read(parse_auto_i32(number.c_str(), v), fwgen_params_msg::INVALID_INTEGER, fwgen_params_msg::TYPE_INT))
            return false;
        // The bounds are kept as unsigned bits, so they must be made signed before comparing. For
        // -5 to 10, min32 is 0xFFFFFFFB, and an unsigned comparison would refuse 3.
        const auto lo = static_cast<int32_t>(min32), hi = static_cast<int32_t>(max32);
        if (has_range && (v < lo || v > hi)) return fail(fwgen_params_msg::RANGE_INT, g, n, v, lo, hi);
        // -1 is kept as 0xFFFFFFFF; readers of an int cast it back.
        value.value32 = static_cast<uint32_t>(v);
        return true;
    }
    case ParamRepr::UNS64: {
        uint64_t v = 0;
        if (!read(parse_auto_u64(number.c_str(), v), fwgen_params_msg::INVALID_UNSIGNED, fwgen_params_msg::TYPE_UNS64))
            return false;
        if (has_range && (v < min64 || v > max64))
            return fail(fwgen_params_msg::RANGE_UNS64, g, n, static_cast<unsigned long long>(v),
                        static_cast<unsigned long long>(min64), static_cast<unsigned long long>(max64));
        value.value64 = v;
        return true;
    }
    case ParamRepr::INT64: {
        int64_t v = 0;
        if (!read(parse_auto_i64(number.c_str(), v), fwgen_params_msg::INVALID_INTEGER, fwgen_params_msg::TYPE_INT64))
            return false;
        const auto lo = static_cast<long long>(min64), hi = static_cast<long long>(max64);
        if (has_range && (v < lo || v > hi))
            return fail(fwgen_params_msg::RANGE_INT64, g, n, static_cast<long long>(v), lo, hi);
        value.value64 = static_cast<uint64_t>(v);
        return true;
    }
    case ParamRepr::ENUM: {
        const uint32_t* v = enum_type ? enum_type->find(text) : nullptr;
        if (!v) return fail(fwgen_params_msg::INVALID_ENUM, g, n, t, enum_type ? enum_type->name.c_str() : "");
        // The number serves get_u32() and the name serves value_text(), so the two are stored
        // together.
        value.value32 = *v;
        value.text = text;
        return true;
    }
    case ParamRepr::ASCII:
        // The limit counts bytes and leaves no room for a terminator: with length 4, "ABCD" is
        // accepted and fills its field.
        if (text.size() > length) return fail(fwgen_params_msg::TOO_LONG, g, n, t);
        value.text = text;
        return true;
    case ParamRepr::BOOL: {
        uint32_t v = 0;
        // The words match in any letter case; otherwise only a number of 0 or 1 is accepted, so
        // "2" is refused.
        if (strcasecmp(t, "true") == 0) v = 1;
        else if (strcasecmp(t, "false") == 0) v = 0;
        else if (!parse_u32(t, v) || v > 1)
            return fail(fwgen_params_msg::INVALID_BOOL, g, n, t);
        value.value32 = v;
        return true;
    }
    }
    return false;
}

// Builds one output line from two or three prints; only the last one carries the newline.
void Param::warn_reassigned(const ParamValue& old_value, const ParamValue& new_value) const {
    out->print(fwgen_params_msg::ALREADY_ASSIGNED, group->name.c_str(), name.c_str(), old_value.source.c_str());
    if (old_value.line != -1) out->print(fwgen_params_msg::ALREADY_ASSIGNED_LINE, old_value.line);
    const uint32_t o32 = old_value.value32, n32 = new_value.value32;
    switch (repr) {
        case ParamRepr::UNS: out->print(fwgen_params_msg::OLD_NEW_UNS, o32, n32); break;
        case ParamRepr::INT:
            out->print(fwgen_params_msg::OLD_NEW_INT, static_cast<int32_t>(o32), static_cast<int32_t>(n32));
            break;
        case ParamRepr::UNS64:
            out->print(fwgen_params_msg::OLD_NEW_UNS64, static_cast<unsigned long long>(old_value.value64),
                       static_cast<unsigned long long>(new_value.value64));
            break;
        case ParamRepr::INT64:
            out->print(fwgen_params_msg::OLD_NEW_INT64, static_cast<long long>(old_value.value64),
                       static_cast<long long>(new_value.value64));
            break;
        case ParamRepr::ENUM:
            out->print(fwgen_params_msg::OLD_NEW_ENUM, o32, old_value.text.c_str(), n32, new_value.text.c_str());
            break;
        case ParamRepr::ASCII:
            out->print(fwgen_params_msg::OLD_NEW_ASCII, old_value.text.c_str(), new_value.text.c_str());
            break;
        case ParamRepr::BOOL:
            out->print(fwgen_params_msg::OLD_NEW_BOOL, o32 ? "true" : "false", n32 ? "true" : "false");
            break;
    }
}

// Callers dereference values.find() straight after this, which holds only because a true result
// means the entry exists.
bool Param::held(uint32_t geo) {
    if (values.find(geo)) return true;
    return fail(fwgen_params_msg::NO_GEO, group->name.c_str(), name.c_str(), geo);
}

std::string Param::value_text(uint32_t geo) {
    if (!held(geo)) return "";
    const ParamValue& v = *values.find(geo);
    switch (repr) {
    case ParamRepr::UNS: return format_text("0x%x", v.value32);
    case ParamRepr::INT: return format_text("%d", static_cast<int32_t>(v.value32));
    case ParamRepr::UNS64: return format_text("0x%llx", static_cast<unsigned long long>(v.value64));
    case ParamRepr::INT64: return format_text("%lld", static_cast<long long>(v.value64));
    case ParamRepr::ENUM:
    case ParamRepr::ASCII: return v.text;
    case ParamRepr::BOOL: return v.value32 ? "true" : "false";
    }
    return "";
}

std::string Param::script_text(uint32_t geo) {
    if (!held(geo)) return "";
    const ParamValue& v = *values.find(geo);
    // Only uns, uns64 and enum follow this choice: 16 becomes 0x10 for the switch and 16
    // otherwise, while signed values stay decimal.
    const bool hex = settings->dev_id == SWITCH_DEV_ID;
    switch (repr) {
    case ParamRepr::UNS:
    case ParamRepr::ENUM: return format_text(hex ? "0x%x" : "%d", v.value32);
    case ParamRepr::INT: return format_text("%d", static_cast<int32_t>(v.value32));
    case ParamRepr::UNS64:
        return format_text(hex ? "0x%llx" : "%lld", static_cast<unsigned long long>(v.value64));
    case ParamRepr::INT64: return format_text("%lld", static_cast<long long>(v.value64));
    case ParamRepr::ASCII: return v.text;
    case ParamRepr::BOOL: return v.value32 ? "1" : "0";
    }
    return "";
}

uint32_t Param::get_u32(uint32_t geo) {
    if (repr == ParamRepr::ASCII || is_64bit(repr)) {
        fail(fwgen_params_msg::NOT_U32, group->name.c_str(), name.c_str());
        return 0;
    }
    if (!held(geo)) return 0;
    const uint32_t v = values.find(geo)->value32;
    return repr == ParamRepr::BOOL ? (v != 0) : v;
}

uint64_t Param::get_u64(uint32_t geo) {
    if (repr == ParamRepr::ASCII) {
        fail(fwgen_params_msg::NOT_U64, group->name.c_str(), name.c_str());
        return 0;
    }
    if (!held(geo)) return 0;
    if (is_64bit(repr)) return values.find(geo)->value64;
    // The 32-bit result is widened without its sign: an int of -1 arrives as 0xFFFFFFFF.
    return get_u32(geo);
}

std::string Param::describe(const std::string& prefix) const {
    switch (repr) {
    case ParamRepr::UNS:
    case ParamRepr::INT: {
        const uint32_t lo = has_range ? min32 : 0, hi = has_range ? max32 : 0xFFFFFFFF;
        return prefix + fwgen_params_msg::DESCRIBE_INTEGER +
               format_text(repr == ParamRepr::UNS ? fwgen_params_msg::DESCRIBE_UNS_BOUNDS
                                                  : fwgen_params_msg::DESCRIBE_INT_BOUNDS,
                           lo, hi);
    }
    case ParamRepr::UNS64:
    case ParamRepr::INT64: return prefix + fwgen_params_msg::DESCRIBE_INTEGER + fwgen_params_msg::DESCRIBE_64;
    case ParamRepr::ENUM: {
        std::string line = prefix + fwgen_params_msg::DESCRIBE_ENUM;
        if (enum_type)
            for (const std::string& e : enum_type->names) line += e + ", ";
        // The last separator goes, and with no enumerators the colon and blank with it.
        line.resize(line.size() - 2);
        return line + "\n";
    }
    case ParamRepr::ASCII: return prefix + format_text(fwgen_params_msg::DESCRIBE_ASCII, length);
    case ParamRepr::BOOL: return prefix + fwgen_params_msg::DESCRIBE_BOOL;
    }
    return prefix;
}

namespace {
// Writes four bytes without growing the buffer, so the caller must size it first; 0x11223344
// becomes 44 33 22 11.
void put_le32(std::vector<uint8_t>& buffer, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) buffer[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

size_t Param::field_bytes() const {
    // Adding 3 before the division rounds up to whole words: length 5 gives 8, length 4 gives 4
    // and length 0 gives 0.
    return repr == ParamRepr::ASCII ? (size_t(length) + 3) / 4 * 4 : is_64bit(repr) ? 8 : 4;
}

bool Param::place_value(std::vector<uint8_t>& buffer, uint32_t geo) {
    const size_t field = field_bytes();
    // The buffer only grows, so parameters may be placed in any offs order and bytes outside this
    // field keep their values.
    if (buffer.size() < offs + field) buffer.resize(offs + field, 0);
    if (repr == ParamRepr::ASCII) {
        const std::string text = value_text(geo);
        // The bytes are reversed within each word: for length 5, "ABCDE" fills 8 bytes as D C B A
        // 0 0 0 E. Text shorter than the field is followed by zeros.
        for (size_t i = 0; i < field; ++i)
            buffer[offs + i / 4 * 4 + 3 - i % 4] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
    } else if (is_64bit(repr)) {
        const uint64_t v = get_u64(geo);
        // The high word goes first, each word little-endian: 0x1122334455667788 becomes 44 33 22
        // 11 88 77 66 55.
        put_le32(buffer, offs, static_cast<uint32_t>(v >> 32));
        put_le32(buffer, offs + 4, static_cast<uint32_t>(v));
    } else {
        put_le32(buffer, offs, get_u32(geo));
    }
    return true;
}
