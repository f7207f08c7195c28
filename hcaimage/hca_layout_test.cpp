/*
 * Checks the layout helpers on small buffers and hand-worked words, without a whole image.
 * Encoders are tested against the stored bytes as well as against their decoders, since a round
 * trip alone would miss an error made the same way in both directions.
 */
#include "hcaimage/hca_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/be_words.h"
#include "tests/support/hca_image.h"

TEST(HcaLayout, TextGroupsAreReversedPerFourBytesAndSwapIsItsOwnInverse) {
    uint8_t text[8];
    memcpy(text, "ABCDEFGH", 8);
    swap_text_groups(text, 8);
    EXPECT_EQ(0, memcmp(text, "DCBAHGFE", 8));
    swap_text_groups(text, 8);
    EXPECT_EQ(0, memcmp(text, "ABCDEFGH", 8));
}

TEST(HcaLayout, SectionHeaderRoundTripsAndDataLengthFollowsTheType) {
    // The four words all differ, so two fields exchanged in the encoder or the decoder would show.
    const SectionHeader h{SECT_GUID, 8, 0x12345678, 0xFF000000};
    uint8_t bytes[SECTION_HEADER_SIZE];
    encode_section_header(h, bytes);
    EXPECT_EQ(uint32_t(SECT_GUID), get_be32(bytes));
    const SectionHeader back = decode_section_header(bytes);
    EXPECT_EQ(h.type, back.type);
    EXPECT_EQ(h.length_word, back.length_word);
    EXPECT_EQ(h.reserved, back.reserved);
    EXPECT_EQ(h.next, back.next);

    EXPECT_EQ(32u, section_data_bytes(SECT_GUID, 8));
    EXPECT_EQ(8u, section_data_bytes(SECT_EMT_SERVICE, 5));  // bytes, padded to a word
    // 0xFFFFFFFF words make 0x3FFFFFFFC bytes, which needs 34 bits; a 32-bit product would drop
    // the top two.
    EXPECT_EQ(0x3FFFFFFFCull, section_data_bytes(SECT_DDR, 0xFFFFFFFF));
}

TEST(HcaLayout, BootStageTypesAreZeroAndUnknownOnes) {
    EXPECT_TRUE(is_boot_stage_type(0));
    // 11 is the first value above SECT_LAST_KNOWN, which is 10.
    EXPECT_TRUE(is_boot_stage_type(11));
    EXPECT_FALSE(is_boot_stage_type(SECT_DDR));
    EXPECT_FALSE(is_boot_stage_type(SECT_IMAGE_INFO));
}

TEST(HcaLayout, PointerSectorCrcCoversItsFirst65Words) {
    std::vector<uint8_t> ps(PS_SIZE, 0);
    put_be32(ps.data() + PS_SIGNATURE_OFFSET, FAILSAFE_SIGNATURE);
    const uint16_t crc = pointer_sector_crc(ps.data());
    // 65 words are 260 bytes, 0x104, so this is the first byte past the covered range.
    ps[PS_CRC_OFFSET] = 0xAB;  // the CRC word is not covered
    EXPECT_EQ(crc, pointer_sector_crc(ps.data()));
    ps[PS_BOOT0_OFFSET] = 1;  // the boot-0 word is
    EXPECT_NE(crc, pointer_sector_crc(ps.data()));
}

TEST(HcaLayout, InfoPointerCheckByteMakesTheBytesSumToZero) {
    EXPECT_FALSE(info_pointer_checks(0x20001000));  // bytes sum to 0x30
    // 0xF0 + 0x10 is 0x100, which is 0 modulo 256.
    EXPECT_TRUE(info_pointer_checks(0xF0001000));
    EXPECT_EQ(0xF0001000u, encode_info_pointer(0x1000));
    // Zero needs check byte 0; 0x123456 sums to 0x9C and needs 0x64; 0xFFFFFF sums to 0x2FD and
    // needs 0x03.
    for (uint32_t offset : {0u, 0x123456u, 0xFFFFFFu}) {
        const uint32_t word = encode_info_pointer(offset);
        EXPECT_TRUE(info_pointer_checks(word));
        EXPECT_EQ(offset, word & INFO_PTR_OFFSET_MASK);
    }
}

TEST(HcaLayout, GuidsAreStoredHighWordFirst) {
    uint8_t bytes[8];
    encode_guid(0x0002C90100000102, bytes);
    EXPECT_EQ(0x0002C901u, get_be32(bytes));
    EXPECT_EQ(0x00000102u, get_be32(bytes + 4));
    EXPECT_EQ(0x0002C90100000102u, decode_guid(bytes));
}
