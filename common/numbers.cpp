/*
 * Turns text into integers in two stages. scan() reads sign, prefix and digits into a 64-bit
 * magnitude with flags, without judging the target type; to_unsigned() and to_signed() then check
 * that result against the type's limits. The public functions choose the type and base, and
 * parse_dec_u32() applies its own stricter checks to the same scan.
 */
#include "common/numbers.h"

#include <cctype>
#include <limits>
#include <type_traits>

namespace {

struct Scan {
    bool negative = false;
    bool overflow = false;  // magnitude beyond 64 bits
    uint64_t magnitude = 0;
    bool whole = false;     // the text was consumed completely
};

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Larger than any base used here, so the digit loop also stops at the terminator.
    return 99;
}

// Reads the way the C library's strtoul does (base 0 or 16), reporting where it
// stopped instead of converting; an empty text is consumed as 0.
Scan scan(const char* text, int base) {
    Scan s;
    const char* p = text;
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '+' || *p == '-') {
        s.negative = *p == '-';
        ++p;
    }
    // The prefix counts only with a hex digit after it. Otherwise "0x" reads as the digit 0 and
    // stops at the x, which leaves the text not whole.
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_value(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == '0' ? 8 : 10;
    }
    const char* digits = p;
    while (digit_value(*p) < base) {
        const unsigned d = static_cast<unsigned>(digit_value(*p));
        // Dividing the limit avoids a multiplication that could wrap. Scanning goes on after an
        // overflow, so trailing junk still makes the text invalid.
        if (s.magnitude > (std::numeric_limits<uint64_t>::max() - d) / static_cast<unsigned>(base)) s.overflow = true;
        else s.magnitude = s.magnitude * static_cast<unsigned>(base) + d;
        ++p;
    }
    // No digits at all: nothing was converted, so nothing was consumed.
    if (p == digits) p = text;
    // Without digits p is back at the start, so "" is whole while " " and "-" are not.
    s.whole = *p == '\0';
    return s;
}

template <typename U>
NumStatus to_unsigned(const char* text, int base, U& out) {
    const Scan s = scan(text, base);
    // An invalid text leaves out untouched.
    if (!s.whole) return NumStatus::INVALID;
    const U max = std::numeric_limits<U>::max();
    if (s.overflow || s.magnitude > max) {
        out = max;
        return NumStatus::OUT_OF_RANGE;
    }
    // Subtracting from zero wraps: "-1" gives 0xFFFFFFFF for 32 bits.
    out = s.negative ? static_cast<U>(U(0) - static_cast<U>(s.magnitude)) : static_cast<U>(s.magnitude);
    return NumStatus::OK;
}

template <typename S>
NumStatus to_signed(const char* text, S& out) {
    const Scan s = scan(text, 0);
    if (!s.whole) return NumStatus::INVALID;
    using U = std::make_unsigned_t<S>;
    // The negative side reaches one further: for int32_t max is 2147483647, yet a magnitude of
    // 2147483648 is accepted after a minus.
    const U max = static_cast<U>(std::numeric_limits<S>::max());
    if (!s.negative) {
        if (s.overflow || s.magnitude > max) {
            out = std::numeric_limits<S>::max();
            return NumStatus::OUT_OF_RANGE;
        }
        out = static_cast<S>(s.magnitude);
    } else if (s.overflow || s.magnitude > uint64_t(max) + 1) {
        out = std::numeric_limits<S>::min();
        return NumStatus::OUT_OF_RANGE;
    } else {
        // Negated as unsigned, because the minimum's magnitude has no positive signed counterpart.
        out = static_cast<S>(U(0) - static_cast<U>(s.magnitude));
    }
    return NumStatus::OK;
}

}  // namespace

NumStatus parse_auto_u32(const char* text, uint32_t& out) { return to_unsigned(text, 0, out); }
NumStatus parse_auto_u64(const char* text, uint64_t& out) { return to_unsigned(text, 0, out); }
NumStatus parse_auto_i32(const char* text, int32_t& out) { return to_signed(text, out); }
NumStatus parse_auto_i64(const char* text, int64_t& out) { return to_signed(text, out); }
// The bool forms count a saturated value as success; only INVALID is false.
bool parse_u32(const char* text, uint32_t& out) { return parse_auto_u32(text, out) != NumStatus::INVALID; }
bool parse_u64(const char* text, uint64_t& out) { return parse_auto_u64(text, out) != NumStatus::INVALID; }
bool parse_i32(const char* text, int32_t& out) { return parse_auto_i32(text, out) != NumStatus::INVALID; }
bool parse_i64(const char* text, int64_t& out) { return parse_auto_i64(text, out) != NumStatus::INVALID; }
NumStatus parse_hex_u64(const char* text, uint64_t& out) { return to_unsigned(text, 16, out); }
NumStatus parse_hex_u32(const char* text, uint32_t& out) { return to_unsigned(text, 16, out); }

bool parse_dec_u32(const char* text, uint32_t& out) {
    // scan() would accept blanks, a sign or an empty text, so the first character must be a digit.
    if (*text < '0' || *text > '9') return false;
    const Scan s = scan(text, 10);
    if (!s.whole || s.overflow || s.magnitude > std::numeric_limits<uint32_t>::max()) return false;
    out = static_cast<uint32_t>(s.magnitude);
    return true;
}
