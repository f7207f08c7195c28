/*
 * Tests how a parameter turns text into a typed value, stores it per GEO id and gives it back as
 * text, number, description line or image bytes. Most tests run a table of cases against a new
 * parameter from the fixture's store, while those about history or GEO ids assign repeatedly to
 * one parameter. Refusals are checked through err(), warnings through the text the fixture
 * collects. That text adds up until take_printed() empties it, so the order of assignments and
 * checks matters.
 */
#include "fwgen/params/param.h"

#include <gtest/gtest.h>

#include "fwgen/params/param_test_fixture.h"

namespace {

// Indexed by the enumerator's number, so the strings must stand in the order of ParamRepr, and a
// new enumerator needs its string here or the read runs past the array.
const char* repr_name(ParamRepr r) {
    static const char* names[] = {"uns", "int", "uns64", "int64", "enum", "ascii", "bool"};
    return names[static_cast<int>(r)];
}

// Negative text for an unsigned parameter wraps: "-4294967295" is 2^32 - 4294967295 = 1. Signed
// parameters don't wrap the other way, so 0xFFFFFFFF is refused for INT instead of becoming -1. A
// leading 0 means octal, which makes "010" 8 and "08" invalid. Fractions are cut towards zero,
// -3.9 to -3, but BOOL refuses "1.0". Empty text gives 0 or false, except for an enum, which has
// no such name.
TEST_F(ParamTest, AssignConvertsByRepr) {
    struct Case {
        ParamRepr repr;
        const char* text;
        const char* shown;  // value_text after success, or the error text
        bool ok;
    } cases[] = {
        {ParamRepr::UNS, "12.7", "0xc", true},
        {ParamRepr::UNS, "", "0x0", true},
        {ParamRepr::UNS, "-1", "0xffffffff", true},
        {ParamRepr::UNS, "0x100000000", "Parameter FW.p: Value \"0x100000000\" does not fit a 32-bit unsigned parameter",
         false},
        {ParamRepr::UNS, "-4294967295", "0x1", true},
        {ParamRepr::UNS, "010", "0x8", true},
        {ParamRepr::UNS, "  0X1f", "0x1f", true},
        {ParamRepr::UNS, "5 ; five", "Parameter FW.p: Value \"5 ; five\" is invalid for unsigned parameter", false},
        {ParamRepr::UNS, "1x.5", "Parameter FW.p: Value \"1x.5\" is invalid for unsigned parameter", false},
        {ParamRepr::INT, "-5", "-5", true},
        {ParamRepr::INT, "-3.9", "-3", true},
        {ParamRepr::INT, "0xFFFFFFFF", "Parameter FW.p: Value \"0xFFFFFFFF\" does not fit a 32-bit integer parameter", false},
        {ParamRepr::INT, "-2147483648", "-2147483648", true},
        {ParamRepr::INT, "-2147483649", "Parameter FW.p: Value \"-2147483649\" does not fit a 32-bit integer parameter",
         false},
        {ParamRepr::INT, "ten", "Parameter FW.p: Value \"ten\" is invalid for integer parameter", false},
        {ParamRepr::UNS64, "0x100000000", "0x100000000", true},
        {ParamRepr::UNS64, "-1", "0xffffffffffffffff", true},
        {ParamRepr::UNS64, "0xffffffffffffffff", "0xffffffffffffffff", true},
        {ParamRepr::UNS64, "0x1234567890abcdef1234",
         "Parameter FW.p: Value \"0x1234567890abcdef1234\" does not fit a 64-bit unsigned parameter", false},
        {ParamRepr::UNS64, "0x10000000000000000",
         "Parameter FW.p: Value \"0x10000000000000000\" does not fit a 64-bit unsigned parameter", false},
        {ParamRepr::UNS64, "08", "Parameter FW.p: Value \"08\" is invalid for unsigned parameter", false},
        {ParamRepr::INT64, "-2", "-2", true},
        {ParamRepr::INT64, "9223372036854775807", "9223372036854775807", true},
        {ParamRepr::INT64, "9223372036854775808",
         "Parameter FW.p: Value \"9223372036854775808\" does not fit a 64-bit integer parameter", false},
        {ParamRepr::INT64, "-0x10", "-16", true},
        {ParamRepr::INT64, "q", "Parameter FW.p: Value \"q\" is invalid for integer parameter", false},
        {ParamRepr::ENUM, "green", "green", true},
        {ParamRepr::ENUM, "Green", "Parameter FW.p: Value \"Green\" is invalid for enum of type \"color\"", false},
        {ParamRepr::ENUM, "", "Parameter FW.p: Value \"\" is invalid for enum of type \"color\"", false},
        {ParamRepr::ENUM, "2", "Parameter FW.p: Value \"2\" is invalid for enum of type \"color\"", false},
        {ParamRepr::ASCII, "0123456789abcdef", "0123456789abcdef", true},
        {ParamRepr::ASCII, "0123456789abcdefg", "Parameter FW.p: Value \"0123456789abcdefg\" is too long", false},
        {ParamRepr::ASCII, "", "", true},
        {ParamRepr::ASCII, "1.5", "1.5", true},
        {ParamRepr::BOOL, "TRUE", "true", true},
        {ParamRepr::BOOL, "False", "false", true},
        {ParamRepr::BOOL, "1", "true", true},
        {ParamRepr::BOOL, "0x1", "true", true},
        {ParamRepr::BOOL, "", "false", true},
        {ParamRepr::BOOL, "2", "Parameter FW.p: Value \"2\" is invalid for bool parameter", false},
        {ParamRepr::BOOL, "yes", "Parameter FW.p: Value \"yes\" is invalid for bool parameter", false},
        {ParamRepr::BOOL, "1.0", "Parameter FW.p: Value \"1.0\" is invalid for bool parameter", false},
    };
    // The "12.7" and "-3.9" cases would otherwise print truncation warnings, and the test ends by
    // requiring that nothing was printed.
    settings_.warnings = false;
    // Fetched once, before the loop, because each call creates and enters another enum named
    // "color".
    const EnumType& color = color_enum();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(repr_name(c.repr)) + " \"" + c.text + "\"");
        // A new parameter per case starts without values or an error, which the size check after a
        // refusal relies on.
        Param& p = fresh_p(c.repr);
        p.enum_type = &color;
        // The two digit strings in the ASCII cases sit on either side of this limit: 16 characters
        // pass, 17 are too long.
        p.length = 16;
        ASSERT_EQ(p.assign(c.text, "command line", -1, DEFAULT_GEO, true), c.ok);
        if (c.ok) {
            EXPECT_EQ(p.value_text(DEFAULT_GEO), c.shown);
        } else {
            EXPECT_STREQ(p.err(), c.shown);
            // A refused text creates no value.
            EXPECT_EQ(p.values.size(), 0u);
        }
    }
    EXPECT_EQ(take_printed(), "");
}

// The bounds are stored unsigned, so the comparison has to follow the parameter's type. For INT,
// -5 is kept as 4294967291; compared unsigned, the value -5 would lie above the maximum 5 and be
// refused. For UNS, "-1" becomes 0xffffffff and must exceed 0x80000000, which it would not do as a
// signed number.
TEST_F(ParamTest, RangesCompareBySignedness) {
    struct Case {
        ParamRepr repr;
        int64_t min, max;
        const char* text;
        const char* error;  // nullptr when accepted
    } cases[] = {
        {ParamRepr::UNS, 1, 16, "16", nullptr},
        {ParamRepr::UNS, 1, 16, "17", "Parameter FW.p: Value 0x11 not in range (0x1-0x10)"},
        {ParamRepr::UNS, 1, 16, "0", "Parameter FW.p: Value 0x0 not in range (0x1-0x10)"},
        {ParamRepr::UNS, 0, 0x80000000, "-1", "Parameter FW.p: Value 0xffffffff not in range (0x0-0x80000000)"},
        {ParamRepr::INT, -5, 5, "-5", nullptr},
        {ParamRepr::INT, -5, 5, "-6", "Parameter FW.p: Value -6 not in range (-5-5)"},
        {ParamRepr::INT, -5, 5, "0xFFFFFFFF", "Parameter FW.p: Value \"0xFFFFFFFF\" does not fit a 32-bit integer parameter"},
        {ParamRepr::UNS64, 0, 0x100000000, "0x100000001",
         "Parameter FW.p: Value 0x100000001 not in range (0x0-0x100000000)"},
        {ParamRepr::UNS64, 0, 0x100000000, "0x100000000", nullptr},
        {ParamRepr::INT64, -10, 10, "-11", "Parameter FW.p: Value -11 not in range (-10-10)"},
        {ParamRepr::INT64, -10, 10, "-1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(repr_name(c.repr)) + " " + c.text);
        Param& p = fresh_p(c.repr);
        p.has_range = true;
        // Both widths are filled from the same bounds. In the UNS64 cases the maximum 0x100000000
        // is cut to 0 in max32, so accepting that value shows that the 64-bit pair is the one
        // compared.
        p.min32 = static_cast<uint32_t>(c.min);
        p.max32 = static_cast<uint32_t>(c.max);
        p.min64 = static_cast<uint64_t>(c.min);
        p.max64 = static_cast<uint64_t>(c.max);
        EXPECT_EQ(p.assign_default(c.text, DEFAULT_GEO), c.error == nullptr);
        if (c.error) {
            EXPECT_STREQ(p.err(), c.error);
        }
    }
}

// A GEO id other than the default is accepted only with allow_geo set. The refusal must also leave
// the existing default value alone and add no entry.
TEST_F(ParamTest, GeoIdsNeedAllowGeoAndKeepFirstAssignmentOrder) {
    Param& fixed = declare("fixed", ParamRepr::UNS);
    ASSERT_TRUE(fixed.assign_default("3", DEFAULT_GEO));
    EXPECT_FALSE(fixed.assign("4", "command line", -1, 0x10, true));
    EXPECT_STREQ(fixed.err(), "Parameter FW.fixed doesn't accept non-default GEO ID (00000010)");
    EXPECT_EQ(fixed.value_text(DEFAULT_GEO), "0x3");
    EXPECT_EQ(fixed.values.size(), 1u);

    Param& geo = declare("geo", ParamRepr::UNS);
    geo.allow_geo = true;
    // 0x20 is assigned twice, first and last. The second assignment replaces the value "1" with
    // "4" but keeps the entry in first place, so the ids are listed neither by number nor by
    // latest assignment.
    for (const auto& [geo_id, text] : {std::pair{0x20u, "1"}, {DEFAULT_GEO, "2"}, {0x10u, "3"}, {0x20u, "4"}})
        ASSERT_TRUE(geo.assign_default(text, geo_id));
    EXPECT_EQ(geo.values.geos(), (std::vector<uint32_t>{0x20, DEFAULT_GEO, 0x10}));
    EXPECT_EQ(geo.value_text(0x20), "0x4");
    EXPECT_EQ(geo.value_text(0x10), "0x3");

    // The unary plus turns each lambda into a plain function pointer; without it the four would
    // have different types and could not share one list.
    for (auto read : {+[](Param& p) { return p.value_text(5); }, +[](Param& p) { return p.script_text(5); },
                      +[](Param& p) { return std::to_string(p.get_u32(5)); },
                      +[](Param& p) { return std::to_string(p.get_u64(5)); }}) {
        // Cleared before each read, so that the message checked below comes from this read and not
        // from the one before.
        geo.clear_error();
        // The two text reads return an empty string for an absent id, the two numeric reads return
        // 0. Neither result tells absence from a real value; only err() does.
        EXPECT_TRUE(read(geo) == "" || read(geo) == "0");
        EXPECT_STREQ(geo.err(), "Parameter FW.geo doesn't contain GEO ID 00000005");
    }
}

// The range is checked before the entry is touched. The refused call differs from the first in
// value, source, line and user_set, so a partial update of one of them would show.
TEST_F(ParamTest, RefusedValueLeavesTheEntryAsItWas) {
    Param& p = declare("p", ParamRepr::UNS);
    p.has_range = true;
    p.max32 = 10;
    ASSERT_TRUE(p.assign("7", "file \"a.ini\"", 3, DEFAULT_GEO, true));
    EXPECT_FALSE(p.assign("11", "command line", -1, DEFAULT_GEO, false));
    const ParamValue& v = *p.values.find(DEFAULT_GEO);
    EXPECT_EQ(v.value32, 7u);
    EXPECT_EQ(v.source, "file \"a.ini\"");
    EXPECT_EQ(v.line, 3);
    EXPECT_TRUE(v.user_set);
}

// The warning gives the short name "size", without the group, unlike the error texts. Turning
// warnings off silences the message only: 13.2 is still cut to 13.
TEST_F(ParamTest, FloatTruncationWarnsUnlessWarningsAreOff) {
    Param& p = declare("size", ParamRepr::UNS);
    ASSERT_TRUE(p.assign_default("12.7", DEFAULT_GEO));
    EXPECT_EQ(take_printed(),
              "-W- Trying to assign float value (12.7) to an integer parameter (size). Fraction truncated.\n");
    settings_.warnings = false;
    ASSERT_TRUE(p.assign_default("13.2", DEFAULT_GEO));
    EXPECT_EQ(p.get_u32(DEFAULT_GEO), 13u);
    EXPECT_EQ(take_printed(), "");
}

TEST_F(ParamTest, SecondAssignmentWarnsWithOldSourceAndValues) {
    struct Case {
        ParamRepr repr;
        const char* first;
        const char* second;
        int first_line;
        const char* warning;
    } cases[] = {
        {ParamRepr::UNS, "1", "2", 3, "-W- Parameter FW.p already assigned in file \"a.ini\".  (line:3)Old = 0x1; new = 0x2\n"},
        {ParamRepr::INT, "-1", "2", -1, "-W- Parameter FW.p already assigned in file \"a.ini\". Old = -1; new = 2\n"},
        {ParamRepr::UNS64, "0x100000000", "1", 3,
         "-W- Parameter FW.p already assigned in file \"a.ini\".  (line:3)Old = 0x100000000; new = 0x1\n"},
        {ParamRepr::INT64, "-5", "5", 3, "-W- Parameter FW.p already assigned in file \"a.ini\".  (line:3)Old = -5; new = 5\n"},
        {ParamRepr::ENUM, "red", "blue", 3,
         "-W- Parameter FW.p already assigned in file \"a.ini\".  (line:3)Old = 0x1 (red); new = 0x7 (blue)\n"},
        {ParamRepr::ASCII, "ab", "cd", 3, "-W- Parameter FW.p already assigned in file \"a.ini\".  (line:3)Old = \"ab\"; new = \"cd\"\n"},
        {ParamRepr::BOOL, "1", "false", 3, "-W- Parameter FW.p already assigned in file \"a.ini\".  (line:3)Old = true; new = false\n"},
    };
    const EnumType& color = color_enum();
    for (const Case& c : cases) {
        SCOPED_TRACE(repr_name(c.repr));
        Param& p = fresh_p(c.repr);
        p.enum_type = &color;
        p.length = 4;
        ASSERT_TRUE(p.assign(c.first, "file \"a.ini\"", c.first_line, DEFAULT_GEO, true));
        // Also empties the collected text, so that the next check sees the second assignment's
        // output alone.
        EXPECT_EQ(take_printed(), "");
        ASSERT_TRUE(p.assign(c.second, "file \"b.ini\"", 9, DEFAULT_GEO, true));
        EXPECT_EQ(take_printed(), c.warning);
    }
}

// Takes three silent reassignments in turn: over a default, over a value whose source was cleared,
// and with warnings switched off.
TEST_F(ParamTest, NoReassignmentWarningAfterDefaultsClearedSourcesOrWithWarningsOff) {
    Param& p = declare("p", ParamRepr::UNS);
    ASSERT_TRUE(p.assign_default("1", DEFAULT_GEO));
    ASSERT_TRUE(p.assign("2", "file \"a.ini\"", 4, DEFAULT_GEO, true));
    EXPECT_EQ(take_printed(), "");

    // Reaches p through the store's name map, so this test needs an entered parameter; one from
    // fresh_p() would keep its source.
    db_.clear_sources();
    const ParamValue& v = *p.values.find(DEFAULT_GEO);
    EXPECT_EQ(v.source, "");
    EXPECT_EQ(v.line, 4);
    EXPECT_TRUE(v.user_set);
    EXPECT_EQ(v.value32, 2u);
    ASSERT_TRUE(p.assign("3", "command line", -1, DEFAULT_GEO, true));
    EXPECT_EQ(take_printed(), "");

    // The previous assignment gave the value a source again, so from here on only this setting
    // holds the warning back.
    settings_.warnings = false;
    ASSERT_TRUE(p.assign("4", "file \"b.ini\"", 1, DEFAULT_GEO, true));
    EXPECT_EQ(take_printed(), "");
}

// Numeric reads return the two's complement of a negative value: INT -1 reads as 4294967295, INT64
// -2 as 2^64 - 2 = 18446744073709551614 through get_u64. The 32-bit read refuses the UNS64 and
// INT64 cases, and ASCII is refused at both widths.
TEST_F(ParamTest, ReadsValuesBackInEveryForm) {
    struct Case {
        ParamRepr repr;
        const char* text;
        const char* value_text;
        const char* script_adapter;
        const char* script_switch;
        const char* u32;  // number or error
        const char* u64;
    } cases[] = {
        {ParamRepr::UNS, "255", "0xff", "255", "0xff", "255", "255"},
        {ParamRepr::INT, "-1", "-1", "-1", "-1", "4294967295", "4294967295"},
        {ParamRepr::UNS64, "0x100000010", "0x100000010", "4294967312", "0x100000010",
         "Parameter FW.p can't be retrieved as 32-bit integer.", "4294967312"},
        {ParamRepr::INT64, "-2", "-2", "-2", "-2", "Parameter FW.p can't be retrieved as 32-bit integer.",
         "18446744073709551614"},
        {ParamRepr::ENUM, "blue", "blue", "7", "0x7", "7", "7"},
        {ParamRepr::ASCII, "hi", "hi", "hi", "hi", "Parameter FW.p can't be retrieved as 32-bit integer.",
         "Parameter FW.p can't be retrieved as 64-bit integer."},
        {ParamRepr::BOOL, "true", "true", "1", "1", "1", "1"},
    };
    const EnumType& color = color_enum();
    for (const Case& c : cases) {
        SCOPED_TRACE(repr_name(c.repr));
        Param& p = fresh_p(c.repr);
        p.enum_type = &color;
        p.length = 8;
        ASSERT_TRUE(p.assign_default(c.text, DEFAULT_GEO));
        EXPECT_EQ(p.value_text(DEFAULT_GEO), c.value_text);
        // The value is assigned once and read under two device ids, because script_text chooses
        // its number format when it is called: UNS 255 gives "255" here and "0xff" for the switch.
        settings_.dev_id = 25208;
        EXPECT_EQ(p.script_text(DEFAULT_GEO), c.script_adapter);
        settings_.dev_id = SWITCH_DEV_ID;
        EXPECT_EQ(p.script_text(DEFAULT_GEO), c.script_switch);

        p.clear_error();
        const uint32_t u32 = p.get_u32(DEFAULT_GEO);
        // One expected column holds either the number or the error: an empty error text selects
        // the number. An error left from an earlier read would be compared instead, hence the
        // clearing before each one.
        EXPECT_EQ(p.err_text().empty() ? std::to_string(u32) : p.err_text(), c.u32);
        p.clear_error();
        const uint64_t u64 = p.get_u64(DEFAULT_GEO);
        EXPECT_EQ(p.err_text().empty() ? std::to_string(u64) : p.err_text(), c.u64);
    }
}

TEST_F(ParamTest, DescribeLines) {
    struct Case {
        ParamRepr repr;
        bool has_range;
        int64_t min, max;
        bool empty_enum;
        const char* line;
    } cases[] = {
        {ParamRepr::UNS, false, 0, 0, false, ";;;;; Integer parameter. Values range : 0x0 - 0xffffffff.\n"},
        {ParamRepr::UNS, true, 1, 16, false, ";;;;; Integer parameter. Values range : 0x1 - 0x10.\n"},
        {ParamRepr::INT, false, 0, 0, false, ";;;;; Integer parameter. Values range : 0 - 4294967295.\n"},
        {ParamRepr::INT, true, -5, 5, false, ";;;;; Integer parameter. Values range : 4294967291 - 5.\n"},
        {ParamRepr::UNS64, true, 1, 2, false,
         ";;;;; Integer parameter. Values range (64 bits): NOT YET IMPLEMENTED - FWGEN on windows does not "
         "support 64 bits parameters range description..\n"},
        {ParamRepr::INT64, false, 0, 0, false,
         ";;;;; Integer parameter. Values range (64 bits): NOT YET IMPLEMENTED - FWGEN on windows does not "
         "support 64 bits parameters range description..\n"},
        {ParamRepr::ENUM, false, 0, 0, false, ";;;;; Enum parameter. Possible values: red, green, blue\n"},
        {ParamRepr::ENUM, false, 0, 0, true, ";;;;; Enum parameter. Possible values\n"},
        {ParamRepr::ASCII, false, 0, 0, false, ";;;;; ASCII parameter. Max length: 16 characters.\n"},
        {ParamRepr::BOOL, false, 0, 0, false, ";;;;; Boolean parameter. Possible values: true, false .\n"},
    };
    const EnumType& color = color_enum();
    // Has no values, which makes the enum line end after "Possible values", without colon or list.
    EnumType empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Built outside the store, with no group, settings or output assigned, since describe()
        // works from the fields set below.
        Param p;
        p.repr = c.repr;
        p.has_range = c.has_range;
        // The 64-bit bounds are left out because the line for UNS64 and INT64 is a fixed text that
        // shows no numbers.
        p.min32 = static_cast<uint32_t>(c.min);
        p.max32 = static_cast<uint32_t>(c.max);
        p.enum_type = c.empty_enum ? &empty : &color;
        p.length = 16;
        EXPECT_EQ(p.describe(";;;;; "), c.line);
    }
}

// Numbers are stored low byte first; a 64-bit one puts its high half first, so 0x1122334455667788
// starts with 44 33 22 11. Text is padded with zeros to whole 4-byte words and reversed within
// each: "ABCDEF" becomes DCBA, 0 0 F E. A short buffer grows to the end of the field with zeros in
// the gap: two bytes before a field at offset 4 give eight.
TEST_F(ParamTest, PlaceValueByteLayouts) {
    struct Case {
        ParamRepr repr;
        const char* text;
        uint32_t length, offs;
        std::vector<uint8_t> before, after;
    } cases[] = {
        {ParamRepr::ASCII, "ABCDEF", 6, 8, {},
         {0, 0, 0, 0, 0, 0, 0, 0, 'D', 'C', 'B', 'A', 0, 0, 'F', 'E'}},
        {ParamRepr::ASCII, "AB", 5, 0, {}, {0, 0, 'B', 'A', 0, 0, 0, 0}},
        {ParamRepr::UNS, "0x11223344", 0, 4, {0xAA, 0xBB}, {0xAA, 0xBB, 0, 0, 0x44, 0x33, 0x22, 0x11}},
        {ParamRepr::INT, "-2", 0, 0, {}, {0xFE, 0xFF, 0xFF, 0xFF}},
        {ParamRepr::UNS64, "0x1122334455667788", 0, 0, {}, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}},
        {ParamRepr::INT64, "-1", 0, 4, {}, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {ParamRepr::ENUM, "blue", 0, 0, {}, {7, 0, 0, 0}},
        // A longer buffer keeps its size and the bytes outside the field.
        {ParamRepr::BOOL, "true", 0, 4, std::vector<uint8_t>(12, 0xEE),
         {0xEE, 0xEE, 0xEE, 0xEE, 1, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    const EnumType& color = color_enum();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(repr_name(c.repr)) + " " + c.text);
        Param& p = fresh_p(c.repr);
        p.enum_type = &color;
        // Matters to the ASCII cases, where the field size follows the declared length and not the
        // text: "AB" with length 5 takes 8 bytes.
        p.length = c.length;
        p.offs = c.offs;
        p.tag = 1;
        ASSERT_TRUE(p.assign_default(c.text, DEFAULT_GEO));
        // place_value writes into the buffer and may enlarge it, so it gets a copy of the constant
        // case data. Comparing the whole vector then checks its size and the bytes around the
        // field too.
        std::vector<uint8_t> buffer = c.before;
        EXPECT_TRUE(p.place_value(buffer, DEFAULT_GEO));
        EXPECT_EQ(buffer, c.after);
    }
}

}  // namespace
