/*
 * Checks the address arithmetic over an EEPROM table in both directions, on an empty table, two
 * adjoining EEPROMs and a table with a hole. The helper table() builds a convertor from a few
 * words and text() turns a split into one string, so a whole list of pieces is compared at once. A
 * second test loads the table from raw bytes over an existing one.
 */
#include "swimage/address_convertor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace swimage;
using Segments = std::vector<EepromSegment>;

// init reads eight words through the pointer, so a shorter list is padded with empty entries
// first.
AddressConvertor table(std::vector<uint32_t> words) {
    words.resize(8, 0);
    AddressConvertor c;
    c.init(words.data());
    return c;
}

// Numbers come out in decimal: address 0x51 reads as 81.
std::string text(const Segments& s) {
    std::string out;
    for (const EepromSegment& e : s)
        out += "{" + std::to_string(e.offset) + "," + std::to_string(e.i2cAddress) + "," + std::to_string(e.size) + "}";
    return out;
}

TEST(AddressConvertor, ToLinearAndSplitOverTheTable) {
    const AddressConvertor empty;
    const AddressConvertor two = table({0x51008000, 0x52008000});
    // Empty entries are part of the table and are skipped by the walk.
    const AddressConvertor gap = table({0x50002000, 0x00000000, 0x51002000});
    struct Case {
        const AddressConvertor& c;
        uint32_t offset;
        uint8_t a;
        uint32_t linear;
    } cases[] = {
        {empty, 0x1234, 0, 0x1234},   {empty, 0x1234, 0x50, 0xFFFFFFFF}, {two, 0x10, 0x52, 0x8010},
        {two, 0x10, 0x51, 0x10},      {two, 0, 0x53, 0xFFFFFFFF},        {two, 0, 0, 0xFFFFFFFF},
        {gap, 0x10, 0x51, 0x2010},
    };
    for (const Case& k : cases) EXPECT_EQ(k.c.toLinear(k.offset, k.a), k.linear) << std::hex << k.offset << " " << int(k.a);

    // 16 bytes remain below the boundary at 0x8000, and the other 16 start at offset 0 of the next
    // EEPROM.
    EXPECT_EQ(text(two.split(0x7FF0, 0x20)), "{32752,81,16}{0,82,16}");
    EXPECT_EQ(text(two.split(0x8000, 0x8000)), "{0,82,32768}");
    EXPECT_EQ(text(two.split(0xFFF0, 0x20)), "");  // never a partial list
    EXPECT_EQ(text(two.split(0x100, 0)), "");
    EXPECT_EQ(text(empty.split(0, 1)), "");
    EXPECT_EQ(text(gap.split(0x1FFF, 2)), "{8191,80,1}{0,81,1}");
    EXPECT_EQ(two.total(), 0x10000u);
    EXPECT_EQ(two.entries().size(), 8u);

    const EepromSegment at = two.toDevice(0x8004);
    EXPECT_EQ(at.offset, 4u);
    EXPECT_EQ(at.i2cAddress, 0x52);
    // 0x10000 equals the total, so it is the first address outside.
    const EepromSegment none = two.toDevice(0x10000);
    EXPECT_EQ(none.offset, 0xFFFFFFFFu);
    EXPECT_EQ(none.i2cAddress, 0xFF);
}

TEST(AddressConvertor, ReadsTheTableFromBigEndianBytes) {
    const uint8_t bytes[32] = {0x56, 0x00, 0x80, 0x00, 0x57, 0x01, 0x00, 0x00};
    // The table starts filled to show replacement: appending would put 0x57 at 0x9000 instead of
    // 0x8000.
    AddressConvertor c = table({0x50001000});
    ASSERT_TRUE(c.initFromBytes(bytes));
    EXPECT_EQ(c.toLinear(0, 0x57), 0x8000u);
    EXPECT_EQ(c.total(), 0x18000u);
    c.clear();
    EXPECT_TRUE(c.entries().empty());
}

}  // namespace
