/*
 * Exercises the number parsers with tables of texts and expected results, plus single checks at
 * the limits of each type. The tables cover the bool forms, the verdict forms, hexadecimal and the
 * strict decimal reader. Results are compared only where the parser reports a value, since an
 * invalid text yields none.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

namespace {

// The leading zero matters here: "010" is octal 8, while "08" fails because the scan stops at the
// 8, which is no octal digit.
TEST(Numbers, AutomaticBaseUnsigned32) {
    struct Case {
        const char* text;
        bool ok;
        // Not compared when ok is false; those rows hold 0 as filler.
        uint32_t value;
    } cases[] = {
        {"0", true, 0},
        {"", true, 0},
        {"10", true, 10},
        {"010", true, 8},
        {"0x1F", true, 0x1F},
        {"0X1f", true, 0x1F},
        {"  42", true, 42},
        {"+7", true, 7},
        {"-1", true, 0xFFFFFFFF},
        {"-2", true, 0xFFFFFFFE},
        {"4294967295", true, 0xFFFFFFFF},
        {"0x100000000", true, 0xFFFFFFFF},
        {"99999999999999999999999", true, 0xFFFFFFFF},
        {"08", false, 0},
        {"0x", false, 0},
        {"12abc", false, 0},
        {"42 ", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"0xg", false, 0},
        {"1.5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts away from zero, so the rows that expect 0 prove that the parser wrote it.
        uint32_t v = 12345;
        EXPECT_EQ(parse_u32(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(Numbers, AutomaticBaseSignedAndWide) {
    int32_t i = 0;
    EXPECT_TRUE(parse_i32("-5", i));
    EXPECT_EQ(i, -5);
    EXPECT_TRUE(parse_i32("0x7FFFFFFF", i));
    EXPECT_EQ(i, INT32_MAX);
    // One above the maximum saturates, and the call still returns true.
    EXPECT_TRUE(parse_i32("2147483648", i));
    EXPECT_EQ(i, INT32_MAX);
    // Exactly the minimum, reached without saturating.
    EXPECT_TRUE(parse_i32("-2147483648", i));
    EXPECT_EQ(i, INT32_MIN);
    // One below the minimum saturates there, so the result is the same as for the text before it.
    EXPECT_TRUE(parse_i32("-2147483649", i));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_FALSE(parse_i32("1x", i));

    uint64_t u = 0;
    EXPECT_TRUE(parse_u64("0x100000000", u));
    EXPECT_EQ(u, 0x100000000ull);
    // The minus wraps at the width of the type, here to all 64 bits set.
    EXPECT_TRUE(parse_u64("-1", u));
    EXPECT_EQ(u, UINT64_MAX);
    // This is 2^64, one more than 64 bits can hold, so the scan itself overflows.
    EXPECT_TRUE(parse_u64("0x10000000000000000", u));
    EXPECT_EQ(u, UINT64_MAX);

    int64_t s = 0;
    // The magnitude 2^63 is one above INT64_MAX, which is allowed only behind a minus sign.
    EXPECT_TRUE(parse_i64("-0x8000000000000000", s));
    EXPECT_EQ(s, INT64_MIN);
    EXPECT_TRUE(parse_i64("9223372036854775808", s));
    EXPECT_EQ(s, INT64_MAX);
    // A leading zero selects octal for signed types too: 0777 is 511.
    EXPECT_TRUE(parse_i64("0777", s));
    EXPECT_EQ(s, 0777);
}

// Each text goes through all four types, since the verdict depends on the width and the sign.
// "-4294967295" is OK for uint32_t, where only the magnitude must fit, but lies below the int32_t
// minimum.
TEST(Numbers, AutomaticBaseVerdicts) {
    struct Case {
        const char* text;
        // Expected verdicts, one for each of the four target types.
        NumStatus u32, i32, u64, i64;
    } cases[] = {
        {"4294967295", NumStatus::OK, NumStatus::OUT_OF_RANGE, NumStatus::OK, NumStatus::OK},
        {"-1", NumStatus::OK, NumStatus::OK, NumStatus::OK, NumStatus::OK},
        {"-4294967295", NumStatus::OK, NumStatus::OUT_OF_RANGE, NumStatus::OK, NumStatus::OK},
        {"-4294967296", NumStatus::OUT_OF_RANGE, NumStatus::OUT_OF_RANGE, NumStatus::OK, NumStatus::OK},
        {"0x100000000", NumStatus::OUT_OF_RANGE, NumStatus::OUT_OF_RANGE, NumStatus::OK, NumStatus::OK},
        {"-2147483648", NumStatus::OK, NumStatus::OK, NumStatus::OK, NumStatus::OK},
        {"-2147483649", NumStatus::OK, NumStatus::OUT_OF_RANGE, NumStatus::OK, NumStatus::OK},
        {"0xffffffffffffffff", NumStatus::OUT_OF_RANGE, NumStatus::OUT_OF_RANGE, NumStatus::OK,
         NumStatus::OUT_OF_RANGE},
        {"-0x8000000000000000", NumStatus::OUT_OF_RANGE, NumStatus::OUT_OF_RANGE, NumStatus::OK, NumStatus::OK},
        {"0x1234567890abcdef1234", NumStatus::OUT_OF_RANGE, NumStatus::OUT_OF_RANGE, NumStatus::OUT_OF_RANGE,
         NumStatus::OUT_OF_RANGE},
        {"12abc", NumStatus::INVALID, NumStatus::INVALID, NumStatus::INVALID, NumStatus::INVALID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t u32 = 0;
        int32_t i32 = 0;
        uint64_t u64 = 0;
        int64_t i64 = 0;
        EXPECT_EQ(parse_auto_u32(c.text, u32), c.u32);
        EXPECT_EQ(parse_auto_i32(c.text, i32), c.i32);
        EXPECT_EQ(parse_auto_u64(c.text, u64), c.u64);
        EXPECT_EQ(parse_auto_i64(c.text, i64), c.i64);
    }
}

// Digits are hexadecimal with or without the prefix, so "10" is 16. "x12" fails because the prefix
// needs its leading 0.
TEST(Numbers, Hexadecimal) {
    struct Case {
        const char* text;
        NumStatus status;
        uint64_t value;
    } cases[] = {
        {"0002c90111623200", NumStatus::OK, 0x0002C90111623200ull},
        {"0x0002C90111623200", NumStatus::OK, 0x0002C90111623200ull},
        {"10", NumStatus::OK, 0x10},
        {"ffffffffffffffff", NumStatus::OK, UINT64_MAX},
        {"1ffffffffffffffff", NumStatus::OUT_OF_RANGE, UINT64_MAX},
        {"12g", NumStatus::INVALID, 0},
        {"x12", NumStatus::INVALID, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t v = 0;
        EXPECT_EQ(parse_hex_u64(c.text, v), c.status);
        // An out-of-range text is compared as well, because it must leave the maximum in v.
        if (c.status != NumStatus::INVALID) {
            EXPECT_EQ(v, c.value);
        }
    }
    uint32_t w = 0;
    // Nine hex digits make 2^32, one above the 32-bit maximum.
    EXPECT_EQ(parse_hex_u32("100000000", w), NumStatus::OUT_OF_RANGE);
    EXPECT_EQ(parse_hex_u32("50", w), NumStatus::OK);
    EXPECT_EQ(w, 0x50u);
}

// A leading zero has no meaning here: "064" is 64, not octal 52. "4294967296" is refused outright
// instead of saturating.
TEST(Numbers, DecimalOnWire) {
    const struct {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {{"0", true, 0}, {"064", true, 64}, {"4294967295", true, 0xFFFFFFFF}, {"4294967296", false, 0},
                 {"", false, 0}, {" 1", false, 0}, {"+1", false, 0}, {"0x10", false, 0}, {"12a", false, 0}};
    for (const auto& c : cases) {
        // No row expects 7, so an accepted text that left v unwritten would show.
        uint32_t v = 7;
        EXPECT_EQ(parse_dec_u32(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

}  // namespace
