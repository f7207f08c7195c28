/*
 * Pins the layout helpers to worked values: the PLL checksum, the boot word limit, the packing of
 * header and table words, and the name and size lookups, including ids that have none.
 */
#include "swimage/switch_layout.h"

#include <gtest/gtest.h>

using namespace swimage;

TEST(SwitchLayout, PllChecksumByteBalancesTheSixteenBytes) {
    const uint32_t words[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444400};
    EXPECT_EQ(pll_checksum_byte(words), 0x47);
    const uint8_t erased[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // 16 * 0xFF is 0xFF0, so an erased area sums to 0xF0 and cannot pass for the valid 0xAB.
    EXPECT_EQ(pll_sum(erased), 0xF0);
}

TEST(SwitchLayout, BootLimitHeaderWordsAndTableEntries) {
    // The limit is 0x7FC8 / 4 = 0x1FF2 words, and it is exclusive.
    EXPECT_TRUE(boot_words_ok(0x1FF1));
    EXPECT_FALSE(boot_words_ok(0x1FF2));
    EXPECT_FALSE(boot_words_ok(0x40000000));  // 4 * N wraps to 0 in 32 bits
    EXPECT_EQ(section_header_word(SECT_LAST, 1), 0x63000001u);
    // Length 1 leaves no payload: 8 header bytes and the CRC word.
    EXPECT_EQ(chained_section_size(1), 12u);
    EXPECT_EQ(boot_section_size(8), 48u);
    EXPECT_EQ(table_entry(0x56, 32 * 1024), 0x56008000u);
    EXPECT_EQ(entry_address(0x56008000), 0x56u);
    EXPECT_EQ(entry_size(0x56008000), 0x8000u);
    EXPECT_STREQ(section_type_name(SECT_SPECIAL), "SPECIAL");
    EXPECT_EQ(section_type_name(7), nullptr);
    EXPECT_STREQ(field_name(FIELD_BOARD_SERIAL_NUMBER), "Board Serial Number");
    EXPECT_EQ(field_size(FIELD_RESERVED_3), 4u);
    EXPECT_EQ(field_size(7), 0u);
}
