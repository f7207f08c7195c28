/*
 * Checks how the prolog reader tells an image's form apart and when it reports a sector size. The
 * first test hands `image_form` bare words. The others build whole images from a recipe, patch
 * single words and ask `failsafe_sector_size`, where 0 means that no size could be told.
 */
#include "hcaimage/prolog_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/be_words.h"
#include "tests/support/hca_image.h"

namespace {

struct FormCase {
    const char* name;
    std::vector<uint32_t> first_words;
    uint32_t word_at_0x24;
    ImageForm form;
};

// The rows vary one input at a time: the last differs from the signature only in its fourth word
// (0x4154BEEE against 0x4154BEEF), so the word at 0x24 decides again and gives FAILSAFE.
TEST(PrologLayout, TheNewGenerationSignatureDecidesBeforeTheFailsafeWord) {
    const FormCase cases[] = {
        {"Short", {0x0F0F0001, 0x0F0F0002, 0x0F0F0003, 0x0F0F0004}, 0x58, ImageForm::SHORT},
        {"Failsafe", {0x0F0F0001, 0x0F0F0002, 0x0F0F0003, 0x0F0F0004}, 0x5A445A44, ImageForm::FAILSAFE},
        {"NewGeneration", {0x56544657, 0x8CDFD000, 0xDEAD9270, 0x4154BEEF}, 0x10, ImageForm::NEW_GENERATION},
        {"NewGenerationWhosePrologWordLooksFailsafe",
         {0x56544657, 0x8CDFD000, 0xDEAD9270, 0x4154BEEF},
         0x5A445A44,
         ImageForm::NEW_GENERATION},
        {"ThreeSignatureWordsAreNotTheSignature",
         {0x56544657, 0x8CDFD000, 0xDEAD9270, 0x4154BEEE},
         0x5A445A44,
         ImageForm::FAILSAFE},
    };
    for (const FormCase& c : cases) {
        std::vector<uint8_t> bytes;
        // Four words make 16 bytes, which end before offset 0x24; that is why the word there is
        // passed separately.
        for (uint32_t w : c.first_words) append_be32(bytes, w);
        EXPECT_EQ(image_form(bytes.data(), c.word_at_0x24), c.form) << c.name;
    }
}

TEST(PrologLayout, ANewGenerationImageDefinesNoSectorSize) {
    HcaImageRecipe recipe;
    recipe.failsafe = false;
    recipe.new_generation = true;
    HcaImage img = build_hca_image(recipe);
    // Plants the value that marks a failsafe image in the first test, so a reader that skipped the
    // signature check would go on to look for a sector size.
    img.set_word(0x24, 0x5A445A44);
    EXPECT_EQ(0u, failsafe_sector_size(img.bytes.data(), img.bytes.size()));
}

}  // namespace

TEST(PrologLayout, FailsafeSectorSizeFollowsTheSectorLogPointer) {
    // Two sizes, so that a fixed answer could not pass.
    for (uint32_t sector : {0x2000u, 0x10000u}) {
        HcaImageRecipe recipe;
        recipe.sector_size = sector;
        const HcaImage img = build_hca_image(recipe);
        EXPECT_EQ(sector, failsafe_sector_size(img.bytes.data(), img.bytes.size()));
    }
    HcaImageRecipe short_recipe;
    short_recipe.failsafe = false;
    const HcaImage short_image = build_hca_image(short_recipe);
    EXPECT_EQ(0u, failsafe_sector_size(short_image.bytes.data(), short_image.bytes.size()));

    HcaImage bad = build_hca_image();
    bad.set_word(IS_SECTOR_LOG_POINTER_OFFSET, 0xFFF0);  // leads past the bytes
    EXPECT_EQ(0u, failsafe_sector_size(bad.bytes.data(), 0x10000));
}
