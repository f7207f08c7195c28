/*
 * Checks the encoder against section bytes assembled separately, then feeds them to the parser.
 * The second test covers the smallest valid section and both end tag failures, whose error texts
 * are compared in full.
 */
#include "hcaimage/image_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/be_words.h"
#include "tests/support/hca_image.h"

namespace {

// The builder's entries laid out as section data, independently of the encoder.
std::vector<uint8_t> builder_data(const std::vector<HcaInfoEntry>& entries) {
    std::vector<uint8_t> out;
    auto word = [&](uint32_t w) {
        // The vector grows first, so the new word lies in its last four bytes.
        out.resize(out.size() + 4);
        put_be32(out.data() + out.size() - 4, w);
    };
    for (const HcaInfoEntry& e : entries) {
        word(uint32_t(e.type) << 24 | uint32_t(e.payload.size()));
        out.insert(out.end(), e.payload.begin(), e.payload.end());
    }
    word(0xFF000000);
    return out;
}

}  // namespace

TEST(ImageInfo, EncodesInTheCreatorsOrderAndParsesBack) {
    ImageInfoFields f;
    f.format_found = true;
    f.fw_version_found = true;
    f.fw_version[0] = 1, f.fw_version[1] = 2, f.fw_version[2] = 3;
    f.device_id_found = true;
    f.device_id = 23108;
    // Puts bit 16 into the device id word, which the parser must split off again without
    // disturbing the id.
    f.revision_nonzero = true;
    f.psid_found = true;
    strcpy(f.psid, "VT_0000000001");
    f.vsd_found = true;
    strcpy(f.vsd, "Example board VSD");

    const std::vector<uint8_t> data = encode_image_info(f);
    // Entries are listed in the encoder's output order, because the comparison is byte for byte.
    EXPECT_EQ(builder_data({info_format(), info_fw_version(1, 2, 3), info_device_id(23108, true),
                            info_psid("VT_0000000001"), info_vsd("Example board VSD")}),
              data);

    ImageInfoFields back;
    LastError err;
    ASSERT_TRUE(parse_image_info(data.data(), uint32_t(data.size()), back, err)) << err.err();
    EXPECT_TRUE(back.format_found && back.fw_version_found && back.device_id_found && back.psid_found &&
                back.vsd_found);
    // Flags of entries that were not encoded must stay false.
    EXPECT_FALSE(back.product_version_found || back.vsd_vendor_id_found);
    EXPECT_EQ(3, back.fw_version[2]);
    EXPECT_EQ(23108, back.device_id);
    EXPECT_TRUE(back.revision_nonzero);
    // The text is shorter than its 16-byte field, so the zero padding ends the string on reading
    // back.
    EXPECT_STREQ("VT_0000000001", back.psid);
    EXPECT_STREQ("Example board VSD", back.vsd);
}

TEST(ImageInfo, OnlyTheEndTagParsesWithNoFieldsAndAMisplacedEndTagFails) {
    const ImageInfoFields none;
    const std::vector<uint8_t> end = encode_image_info(none);
    ASSERT_EQ(4u, end.size());
    ImageInfoFields f;
    LastError err;
    // The end tag lies at 0 and 0 + 4 equals the length, so an empty section is valid.
    EXPECT_TRUE(parse_image_info(end.data(), 4, f, err));
    EXPECT_FALSE(f.format_found || f.fw_version_found || f.psid_found);

    std::vector<uint8_t> longer = end;
    longer.resize(8, 0);
    // Here the tag ends after 4 of the 8 bytes.
    EXPECT_FALSE(parse_image_info(longer.data(), 8, f, err));
    EXPECT_STREQ("Info section corrupted: Section data size is 8 bytes, but end tag found after 4 bytes.", err.err());
    // The remaining zero word reads as a format entry without payload: it is skipped, and the data
    // runs out before an end tag.
    EXPECT_FALSE(parse_image_info(longer.data() + 4, 4, f, err));
    EXPECT_STREQ("Info section corrupted: Section data size is 4 bytes, but end tag not found before section end.",
                 err.err());
}
