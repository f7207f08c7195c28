/*
 * Compares the chain walk with the places that the image builder recorded, then breaks single
 * words of built images to see each failure. The builder's own list of sections serves as the
 * expected result, so the two must agree on address, size, data and type.
 */
#include "hcaimage/section_chain.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/hca_image.h"

namespace {

// A failed size check ends only this helper, before the loop could index past the shorter list;
// the calling test goes on.
void expect_same_places(const HcaPlacedImage& built, const std::vector<SectionPlace>& walked) {
    ASSERT_EQ(built.sections.size(), walked.size());
    for (size_t i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(built.sections[i].boot, walked[i].boot2) << i;
        EXPECT_EQ(built.sections[i].at, walked[i].address) << i;
        EXPECT_EQ(built.sections[i].size, walked[i].size) << i;
        EXPECT_EQ(built.sections[i].data_at(), walked[i].data) << i;
        // A BOOT2 place has no type word to compare.
        if (!walked[i].boot2) {
            EXPECT_EQ(built.sections[i].type, walked[i].type) << i;
        }
        EXPECT_TRUE(walked[i].crc_ok) << i;
    }
}

}  // namespace

TEST(SectionChain, WalksEveryImageAsTheBuilderPlacedIt) {
    HcaImageRecipe failsafe;
    failsafe.boot3_words = 6;
    // 0 is one of the two offsets at which `walk_chain` ends successfully.
    failsafe.chain_end = 0;
    // BOOT2 after the signature and the prolog; two MAC addresses after the GUIDs.
    HcaImageRecipe new_gen;
    new_gen.failsafe = false;
    new_gen.new_generation = true;
    new_gen.macs = {0xA0, 0xA1};
    for (const HcaImageRecipe& recipe : {failsafe, new_gen}) {
        const HcaImage img = build_hca_image(recipe);
        for (const HcaPlacedImage& image : img.images) {
            std::vector<SectionPlace> sections;
            LastError err;
            ASSERT_TRUE(walk_sections(img.bytes.data(), img.bytes.size(), image.start, sections, err)) << err.err();
            expect_same_places(image, sections);
            const SectionPlace* guids = find_section(sections, SECT_GUID);
            ASSERT_NE(nullptr, guids);
            EXPECT_EQ(image.find(SECT_GUID).data_at(), guids->data);
            // Each MAC address takes 8 bytes: 32 + 2 * 8 = 48.
            EXPECT_EQ(recipe.new_generation ? 48u : 32u, guids->data_bytes);
        }
    }
}

TEST(SectionChain, ABadCrcIsToldAndBrokenChainsFail) {
    HcaImage img = build_hca_image();
    const HcaPlacedImage& image = img.images[0];
    const HcaPlaced& guids = image.find(SECT_GUID);
    // Changes a data word but leaves the stored CRC, so only `crc_ok` may turn false while the
    // walk still succeeds.
    img.set_word(guids.data_at(), 0x12345678);
    std::vector<SectionPlace> sections;
    LastError err;
    ASSERT_TRUE(walk_sections(img.bytes.data(), img.bytes.size(), image.start, sections, err));
    EXPECT_FALSE(find_section(sections, SECT_GUID)->crc_ok);

    HcaImage loop = build_hca_image();
    const HcaPlaced& last = loop.images[0].sections.back();
    // Byte 12 of a section header holds the next-section offset. It counts from the image's start,
    // hence the subtraction; section 1 was walked before the last one, so its offset is already in
    // the set.
    loop.set_word(last.at + 12, loop.images[0].sections[1].at - loop.images[0].start);
    EXPECT_FALSE(walk_sections(loop.bytes.data(), loop.bytes.size(), loop.images[0].start, sections, err));
    EXPECT_NE(nullptr, strstr(err.err(), "already walked"));

    HcaImage outside = build_hca_image();
    // An offset far beyond the built bytes, so the walk must refuse the address before it reads a
    // header there.
    outside.set_word(outside.images[0].sections.back().at + 12, 0x00FFFFF0);
    EXPECT_FALSE(
        walk_sections(outside.bytes.data(), outside.bytes.size(), outside.images[0].start, sections, err));
    EXPECT_NE(nullptr, strstr(err.err(), "reaches past"));

    HcaImage tiny = build_hca_image();
    // The second word of a BOOT2 stage is its word count.
    tiny.set_word(tiny.images[0].start + BOOT2_OFFSET + 4, 3);
    EXPECT_FALSE(walk_sections(tiny.bytes.data(), tiny.bytes.size(), tiny.images[0].start, sections, err));
    // The address in the message counts from the start of the bytes, not from the image's start.
    EXPECT_STREQ("BOOT2 at 0x30028 has an unexpected size (0x3 words)", err.err());
}
