/*
 * Builds small firmware images in memory, damages chosen words and checks what the verify walk
 * prints, returns and leaves in its result. All tests but the pointed-image one go through walk(),
 * which runs verify_image on a MemorySource with stdout captured. Intact images are compared line
 * for line; damaged ones come from the CORRUPTIONS table, one change to a fresh image per row, and
 * are searched for the telling part of the output. The addresses and CRCs in the expected text
 * follow from the default recipe of build_hca_image, so a change to that recipe shifts them here
 * too.
 */
#include "fwburn/image/verify.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/be_words.h"
#include "fwburn/image/memory_source_test.h"
#include "tests/support/hca_image.h"

using namespace fwburn;

namespace {

// What one run of the walk left behind. The error text is a string of its own because the
// LastError it comes from lives only inside walk().
struct Walk {
    bool ok = false;
    std::string out;
    std::string err;
    VerifyResult result;
};

// Runs verify_image over the image's bytes. The crc flag adds the CRC to OK lines; wrong-CRC lines
// show their values without it, which the CORRUPTIONS rows rely on.
Walk walk(const HcaImage& image, bool crc = false) {
    MemorySource src(image.bytes, image.sector_size);
    Walk w;
    LastError err;
    VerifyOutput output;
    output.print_crc = crc;
    // The capture has to start before the walk and be collected after it. GoogleTest allows one
    // stdout capture at a time, so a return between the two calls would make the next capture
    // abort.
    testing::internal::CaptureStdout();
    w.ok = verify_image(src, w.result, err, output);
    w.out = testing::internal::GetCapturedStdout();
    w.err = err.err();
    return w;
}

// A single image at address 0 with no pointer sectors in front, so its BOOT2 lands at 0x28 instead
// of 0x30028.
HcaImageRecipe short_spec() {
    HcaImageRecipe recipe;
    recipe.failsafe = false;
    return recipe;
}

// Printed ranges are inclusive: BOOT2 at 0x30028 with 0x30 bytes ends at 0x30057 and the next
// section starts at 0x30058. The two copies hold equal sections and so show equal CRCs, while the
// pointer sectors differ (0xb746 and 0xfeb9) because each gives another image start.
TEST(VerifyWalk, IntactFailsafeImageShowsEverySectionWithItsCrc) {
    const Walk w = walk(build_hca_image(), true);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.out,
              "\nFailsafe image:\n\n"
              "Invariant       /0x00000028-0x00000057 (0x000030)/ (BOOT2) - OK (CRC:0xcf4d)\n"
              "\n"
              "Primary   Image /0x00010000-0x00010107 (0x000108)/ (Pointer Sector)- OK (CRC:0xb746)\n"
              "                /0x00030028-0x00030057 (0x000030)/ (BOOT2) - OK (CRC:0x09b7)\n"
              "                /0x00030058-0x00030077 (0x000020)/ (Configuration) - OK (CRC:0x2969)\n"
              "                /0x00030078-0x000300ab (0x000034)/ (GUID) - OK (CRC:0x4b29)\n"
              "                /0x000300ac-0x000300f3 (0x000048)/ (Image Info) - OK (CRC:0xc5aa)\n"
              "                /0x000300f4-0x00030117 (0x000024)/ (DDR) - OK (CRC:0xc639)\n"
              "                /0x00030118-0x00030137 (0x000020)/ (Configuration) - OK (CRC:0xaba0)\n"
              "                /0x00030138-0x00030153 (0x00001c)/ (Jump addresses) - OK (CRC:0xf843)\n"
              "\n"
              "Secondary Image /0x00020000-0x00020107 (0x000108)/ (Pointer Sector)- OK (CRC:0xfeb9)\n"
              "                /0x00040028-0x00040057 (0x000030)/ (BOOT2) - OK (CRC:0x09b7)\n"
              "                /0x00040058-0x00040077 (0x000020)/ (Configuration) - OK (CRC:0x2969)\n"
              "                /0x00040078-0x000400ab (0x000034)/ (GUID) - OK (CRC:0x4b29)\n"
              "                /0x000400ac-0x000400f3 (0x000048)/ (Image Info) - OK (CRC:0xc5aa)\n"
              "                /0x000400f4-0x00040117 (0x000024)/ (DDR) - OK (CRC:0xc639)\n"
              "                /0x00040118-0x00040137 (0x000020)/ (Configuration) - OK (CRC:0xaba0)\n"
              "                /0x00040138-0x00040153 (0x00001c)/ (Jump addresses) - OK (CRC:0xf843)\n");
    EXPECT_TRUE(w.result.failsafe);
    // One past 0x40153, the last byte of the secondary's final section: with both copies walked,
    // the furthest end counts.
    EXPECT_EQ(w.result.image_end, 0x40154u);
}

// Sections keep the offsets they have inside a failsafe copy: DDR is at 0xf4 here and at 0x300f4
// in the primary.
TEST(VerifyWalk, IntactShortImage) {
    const Walk w = walk(build_hca_image(short_spec()));
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.out,
              "\nShort image:\n"
              "     /0x00000028-0x00000057 (0x000030)/ (BOOT2) - OK\n"
              "     /0x00000058-0x00000077 (0x000020)/ (Configuration) - OK\n"
              "     /0x00000078-0x000000ab (0x000034)/ (GUID) - OK\n"
              "     /0x000000ac-0x000000f3 (0x000048)/ (Image Info) - OK\n"
              "     /0x000000f4-0x00000117 (0x000024)/ (DDR) - OK\n"
              "     /0x00000118-0x00000137 (0x000020)/ (Configuration) - OK\n"
              "     /0x00000138-0x00000153 (0x00001c)/ (Jump addresses) - OK\n");
    EXPECT_FALSE(w.result.failsafe);
    EXPECT_EQ(w.result.image_end, 0x154u);
}

// Two MACs of 8 bytes each lengthen the GUID section from 0x34 to 0x44 bytes. With BOOT2 also
// starting 0x10 later, the image ends at 0x174 where the short one ends at 0x154.
HcaImageRecipe new_gen_spec() {
    HcaImageRecipe recipe = short_spec();
    recipe.new_generation = true;
    recipe.macs = {0x00000002C9010200, 0x00000002C9010201};
    return recipe;
}

// The text form announces this kind as a short image as well; callers learn the difference from
// result.new_generation.
TEST(VerifyWalk, NewGenerationImageIsOneImageWhoseBoot2FollowsTheLongerProlog) {
    HcaImage img = build_hca_image(new_gen_spec());
    for (bool failsafe_word_there : {false, true}) {
        // A prolog word that happens to equal the failsafe signature does not
        // make the image failsafe: the signature in front says what it is.
        if (failsafe_word_there) img.set_word(0x24, 0x5A445A44);
        const Walk w = walk(img);
        EXPECT_TRUE(w.ok) << w.out << w.err;
        EXPECT_EQ(w.out,
                  "\nShort image:\n"
                  "     /0x00000038-0x00000067 (0x000030)/ (BOOT2) - OK\n"
                  "     /0x00000068-0x00000087 (0x000020)/ (Configuration) - OK\n"
                  "     /0x00000088-0x000000cb (0x000044)/ (GUID) - OK\n"
                  "     /0x000000cc-0x00000113 (0x000048)/ (Image Info) - OK\n"
                  "     /0x00000114-0x00000137 (0x000024)/ (DDR) - OK\n"
                  "     /0x00000138-0x00000157 (0x000020)/ (Configuration) - OK\n"
                  "     /0x00000158-0x00000173 (0x00001c)/ (Jump addresses) - OK\n");
        EXPECT_FALSE(w.result.failsafe);
        EXPECT_TRUE(w.result.new_generation);
        EXPECT_EQ(w.result.image_end, 0x174u);
    }
}

// One field changed at a time; the line shows what the walk said about it.
struct Corruption {
    // Also becomes the end of the test's name, so it must be unique and consist of letters, digits
    // and underscores.
    const char* name;
    bool failsafe;
    std::function<void(HcaImage&)> change;
    // The return value expected from verify_image. It can be true although the line reports a
    // failure: a bad pointer sector does not fail the walk while the other one leads to a good
    // image.
    bool ok;
    std::string line;  // a part of the output
    uint32_t image_end = 0;  // checked when not 0
};

// Looks a section up by type number in the first image. Type 2 occurs twice there, and the row
// that uses it expects the first one, at 0x30058.
const HcaPlaced& primary_section(const HcaImage& img, uint32_t type) { return img.images[0].find(type); }
// Entry 0 is BOOT2, at 0x30028 in a failsafe image; its size word follows 4 bytes later, at
// 0x3002c.
uint32_t primary_boot2(const HcaImage& img) { return img.images[0].sections[0].at; }

// In a wrong-CRC line, exp is the value computed from the contents and act the stored word: a
// stored CRC set to 0 gives exp:0xc639, act:0x0. The whole stored word counts, so 0x000109b7 fails
// although its low half is right. Rows that stop at "exp:0x" leave the CRC of the changed contents
// open. A bad section fails the walk in either signed copy, even with the other copy intact. In
// ImageCutShort, 12 bytes from 0x148 would end at 0x154, past the 0x150 that remain.
const Corruption CORRUPTIONS[] = {
    {"Boot2SizeTooSmall", true, [](HcaImage& img) { img.set_word(primary_boot2(img) + 4, 3); }, false,
     "                /0x00030028/ (BOOT2) /0x0003002c/ - unexpected size (0x3)\n"},
    {"Boot2SizeTooLarge", true, [](HcaImage& img) { img.set_word(primary_boot2(img) + 4, 0x100001); }, false,
     "                /0x00030028/ (BOOT2) /0x0003002c/ - unexpected size (0x100001)\n"},
    {"Boot2CrcWordHighHalfSet", true,
     [](HcaImage& img) { img.set_word(img.images[0].sections[0].crc_at(), 0x000109b7); }, false,
     "                /0x00030028-0x00030057 (0x000030)/ (BOOT2) /0x00030028/ - wrong CRC (exp:0x9b7, act:0x109b7)\n"},
    {"Boot2CodeChanged", true, [](HcaImage& img) { img.set_word(primary_boot2(img) + 12, 0); }, false,
     "                /0x00030028-0x00030057 (0x000030)/ (BOOT2) /0x00030028/ - wrong CRC (exp:0x"},
    {"InvariantBootCodeChanged", true, [](HcaImage& img) { img.set_word(0x40, 0); }, false,
     "Invariant       /0x00000028-0x00000057 (0x000030)/ (BOOT2) /0x00000028/ - wrong CRC (exp:0x"},
    {"PrimarySectionCrcWrong", true,
     [](HcaImage& img) { img.set_word(primary_section(img, 1).crc_at(), 0); }, false,
     "                /0x000300f4-0x00030117 (0x000024)/ (DDR) /0x000300f4/ - wrong CRC (exp:0xc639, act:0x0)\n"},
    {"PrimarySectionDataChanged", true,
     [](HcaImage& img) { img.set_word(primary_section(img, 1).data_at(), 0); }, false,
     "(DDR) /0x000300f4/ - wrong CRC (exp:0x"},
    {"ReservedHeaderWordIsCovered", true,
     [](HcaImage& img) { img.set_word(primary_section(img, 6).at + 8, 1); }, false, "(GUID) /0x00030078/ - wrong CRC"},
    {"SecondarySectionCrcWrong", true,
     [](HcaImage& img) { img.set_word(img.images[1].find(3).crc_at(), 0); }, false,
     "                /0x00040138-0x00040153 (0x00001c)/ (Jump addresses) /0x00040138/ - wrong CRC (exp:0xf843, "
     "act:0x0)\n"},
    // The normal state after a burn in alternating mode: only the secondary is signed.
    {"PrimarySignatureCleared", true, [](HcaImage& img) { img.set_word(0x10008, 0); }, true,
     "\nPrimary   Pointer Sector /0x00010000/ - invalid signature (00000000)\n\nSecondary Image", 0x40154},
    {"PrimaryPointerSectorCrcWrong", true, [](HcaImage& img) { img.set_word(0x10020, 0x41424344); }, true,
     "Primary   Pointer Sector /0x00010000/ - wrong CRC (exp:0xb746, act:0x"},
    {"SecondarySignatureCleared", true, [](HcaImage& img) { img.set_word(0x20008, 0x5A445A45); }, true,
     "Secondary Pointer Sector /0x00020000/ - invalid signature (5a445a45)\n", 0x30154},
    {"SecondaryInvalidPrimaryBad", true,
     [](HcaImage& img) {
         // With this signature gone the primary is the one copy left, so its bad section leaves
         // nothing to boot from.
         img.set_word(0x20008, 0);
         img.set_word(primary_section(img, 2).crc_at(), 0);
     },
     false, "(Configuration) /0x00030058/ - wrong CRC"},
    {"ChainLoopsBack", false,
     [](HcaImage& img) {
         const HcaPlaced& jump = img.images[0].find(3);
         // Header offset 12 holds the offset of the next section. 0x58 is the first Configuration
         // section, so following it would go round without end.
         img.set_word(jump.at + 12, 0x58);
         // The changed word is covered by the section's CRC. Without a fresh CRC the section would
         // fail that check, and the row would not show the loop being caught.
         img.reseal(jump);
     },
     false, "     /0x00000058/ - section chain does not end (next section offset 0x58)\n"},
    {"ImageCutShort", false, [](HcaImage& img) { img.bytes.resize(0x150); }, false,
     "     /0x00000138-0x00000153 (0x00001c)/ (Jump addresses) - read error (Reading 0xc bytes from address 0x148 "
     "is out of image limits (0x150 bytes))\n"},
};

// GoogleTest finds this overload by argument lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class VerifyCorruption : public testing::TestWithParam<Corruption> {};

// Each row gets a freshly built image, so changes never add up. The line must appear in the output
// for every row, but in the error text only where the walk fails.
TEST_P(VerifyCorruption, ReportsTheField) {
    const Corruption& c = GetParam();
    HcaImageRecipe recipe;
    recipe.failsafe = c.failsafe;
    HcaImage img = build_hca_image(recipe);
    c.change(img);
    const Walk w = walk(img);
    EXPECT_EQ(w.ok, c.ok) << w.out;
    EXPECT_NE(w.out.find(c.line), std::string::npos) << w.out;
    if (!c.ok) {
        EXPECT_NE(w.err.find(c.line), std::string::npos) << w.err;
    }
    if (c.image_end) {
        EXPECT_EQ(w.result.image_end, c.image_end);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, VerifyCorruption, testing::ValuesIn(CORRUPTIONS),
                         [](const auto& info) { return std::string(info.param.name); });

// Both sectors are examined and get their own line before the walk gives up. The error text is
// then the summary, not the line of the last sector.
TEST(VerifyWalk, NoValidPointerSectorFails) {
    HcaImage img = build_hca_image();
    img.set_word(0x10008, 0);
    img.set_word(0x20008, 0);
    const Walk w = walk(img);
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.out.find("Primary   Pointer Sector /0x00010000/ - invalid signature (00000000)\n\n"
                         "Secondary Pointer Sector /0x00020000/ - invalid signature (00000000)\n"),
              std::string::npos)
        << w.out;
    EXPECT_EQ(w.err, "No valid image found.");
}

// A type without a name does not fail the walk as long as its CRC holds. Type 0 stands in the
// middle of the chain here and is therefore treated as an ordinary section, not as a boot stage.
TEST(VerifyWalk, SectionKinds) {
    HcaImageRecipe recipe = short_spec();
    // The stage takes 0x20 bytes, 16 of them code, and moves the first Configuration section from
    // 0x58 to 0x78.
    recipe.boot3_words = 4;  // a second boot stage right after BOOT2
    HcaSection emt = hca_section(4, {0x01020304, 0x05060000});
    // Worked through: 16 bytes of header, 6 bytes padded to 8 and 4 bytes of CRC make 0x1c, so the
    // next section starts at 0x114 + 0x1c = 0x130.
    emt.length_word = 6;  // bytes: the data is padded to 8
    recipe.after_info = {emt, hca_section(42, {7}), hca_section(0, {8}), hca_section(9, {0xC0FFEE00, 0x12345678})};
    recipe.chain_end = 0;
    const Walk w = walk(build_hca_image(recipe));
    EXPECT_TRUE(w.ok) << w.out;
    EXPECT_EQ(w.out,
              "\nShort image:\n"
              "     /0x00000028-0x00000057 (0x000030)/ (BOOT2) - OK\n"
              "     /0x00000058-0x00000077 (0x000020)/ (BOOT2) - OK\n"
              "     /0x00000078-0x00000097 (0x000020)/ (Configuration) - OK\n"
              "     /0x00000098-0x000000cb (0x000034)/ (GUID) - OK\n"
              "     /0x000000cc-0x00000113 (0x000048)/ (Image Info) - OK\n"
              "     /0x00000114-0x0000012f (0x00001c)/ (EMT Service) - OK\n"
              "     /0x00000130-0x00000147 (0x000018)/ (UNKNOWN SECTION TYPE (42)) - OK\n"
              "     /0x00000148-0x0000015f (0x000018)/ (UNKNOWN SECTION TYPE (0)) - OK\n"
              "     /0x00000160-0x0000017b (0x00001c)/ (FW Configuration) - OK\n");
    // Only the data words are collected, most significant byte first, without the section's header
    // or CRC.
    EXPECT_EQ(w.result.fw_config, (std::vector<uint8_t>{0xC0, 0xFF, 0xEE, 0x00, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(w.result.image_end, 0x17Cu);
}

TEST(VerifyWalk, SecondBootStageOnlyDirectlyAfterBoot2) {
    // A section of type 0 first in the chain is a boot stage; its size word then
    // decides, so a short one is refused as a BOOT2 would be.
    HcaImageRecipe recipe = short_spec();
    // Three data words put 3 into the length word at 0x5c, the place where a boot stage has its
    // size. It is the same value that Boot2SizeTooSmall writes into BOOT2.
    recipe.before_guids = {hca_section(0, {2, 0, 0})};
    const Walk w = walk(build_hca_image(recipe));
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.out.find("     /0x00000058/ (BOOT2) /0x0000005c/ - unexpected size (0x3)\n"), std::string::npos)
        << w.out;
}

// Here image_end covers just the image that the given sector points to, which shows that the right
// copy was walked.
TEST(VerifyPointedImage, ChecksThePointerSectorAndItsImage) {
    HcaImage img = build_hca_image();
    for (uint32_t ps : {0x10000u, 0x20000u}) {
        MemorySource src(img.bytes, img.sector_size);
        VerifyResult result;
        LastError err;
        EXPECT_TRUE(verify_pointed_image(src, ps, "Primary  ", result, err, VerifyOutput::silent())) << err.err();
        EXPECT_EQ(result.image_end, ps == 0x10000 ? 0x30154u : 0x40154u);
    }
    // Type 10 is the Image Info section. Silent output drops the printed lines, yet err must still
    // carry the failing one.
    img.set_word(img.images[1].find(10).data_at(), 0);
    MemorySource src(img.bytes, img.sector_size);
    VerifyResult result;
    LastError err;
    EXPECT_FALSE(verify_pointed_image(src, 0x20000, "Secondary", result, err, VerifyOutput::silent()));
    EXPECT_NE(std::string(err.err()).find("(Image Info) /0x000400ac/ - wrong CRC"), std::string::npos) << err.err();
}

}  // namespace
