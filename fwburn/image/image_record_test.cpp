/*
 * Builds card images in memory and checks what the image readers take from them, and how they
 * fail. A test fills an HcaImageRecipe, turns it into an HcaImage, may overwrite words of the
 * finished bytes, and hands the image to read_record, which serves it through a MemorySource. The
 * returned flag, the error text and the captured stdout are kept apart, because a failure may be
 * returned without being printed. Reader failures run from a table, with one hook before the build
 * and one after it. The Image Info parser is also driven alone, over hand-written words.
 */
#include "fwburn/image/image_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/be_words.h"
#include "fwburn/image/memory_source_test.h"
#include "tests/support/hca_image.h"

using namespace fwburn;

namespace {

struct Read {
    bool ok = false;
    std::string err;
    std::string out;
    ImageInfo info;
};

// The source gets the image's own sector size, since that decides where the pointer sectors are
// looked for. Capture starts just before the reader and stops right after it, so out holds what
// the reader printed and nothing from building the image.
Read read_record(const HcaImage& image) {
    MemorySource src(image.bytes, image.sector_size);
    Read r;
    LastError err;
    testing::internal::CaptureStdout();
    r.ok = read_image_record(src, r.info, err);
    r.out = testing::internal::GetCapturedStdout();
    r.err = err.err();
    return r;
}

TEST(ImageRecord, FailsafeImageTakesTextsFromThePointerSector) {
    HcaImageRecipe recipe;
    recipe.vsd = "ABCDEFG";  // not a whole number of groups
    // This PSID differs from the one in the info entries below, so the value read back shows which
    // of the two places won: the pointer sector.
    recipe.psid = "PS_PSID_0000001";
    recipe.info = {info_format(), info_fw_version(4, 5, 0x106), info_device_id(25208), info_psid("INFO_PSID")};
    recipe.chip_revision = 0xB1;
    recipe.is_version = 7;
    const HcaImage img = build_hca_image(recipe);
    // The texts lie in groups of four with each group's bytes reversed.
    EXPECT_EQ(std::string(img.bytes.begin() + 0x10020, img.bytes.begin() + 0x10028), std::string("DCBA\0GFE", 8));

    const Read r = read_record(img);
    ASSERT_TRUE(r.ok) << r.err;
    const ImageInfo& info = r.info;
    EXPECT_TRUE(info.failsafe && info.ps_read && info.info_read);
    // With sectors of 0x10000 bytes the primary pointer sector lies at 0x10000 and the secondary
    // at 0x20000; the primary image follows them at 0x30000.
    EXPECT_EQ(info.ps_address, 0x10000u);
    EXPECT_EQ(info.image_start, 0x30000u);
    EXPECT_STREQ(info.vsd, "ABCDEFG");
    EXPECT_STREQ(info.psid, "PS_PSID_0000001");
    EXPECT_EQ(info.is_version, 7);
    EXPECT_EQ(info.chip_revision, 0xB1);
    EXPECT_TRUE(info.fw_version_found);
    EXPECT_EQ(info.fw_version[0], 4);
    EXPECT_EQ(info.fw_version[1], 5);
    EXPECT_EQ(info.fw_version[2], 0x106);
    EXPECT_TRUE(info.device_id_found);
    EXPECT_EQ(info.device_id, 25208);
    EXPECT_EQ(info.guid_count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(info.guids[i], recipe.guids[i]);
}

TEST(ImageRecord, InvalidPrimaryPointerSectorLeadsToTheSecondaryImage) {
    HcaImage img = build_hca_image();
    // Clears one word inside the primary pointer sector, which must be enough for the reader to
    // refuse that sector and go on to the one at 0x20000.
    img.set_word(0x10008, 0);
    // Only the secondary copy still holds the real GUIDs.
    img.set_word(img.images[0].find(6).data_at(), 0xDEADBEEF);
    const Read r = read_record(img);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.info.ps_address, 0x20000u);
    EXPECT_EQ(r.info.image_start, 0x40000u);
    // A reader that took the GUIDs from the primary copy would return the overwritten word here.
    EXPECT_EQ(r.info.guids[0], 0x0002C90100000100u);
    EXPECT_EQ(r.out, "");  // the pointer sectors are checked quietly
}

TEST(ImageRecord, ShortImageTakesThePsidFromImageInfo) {
    HcaImageRecipe recipe;
    recipe.failsafe = false;
    recipe.guids = {1, 2, 3};
    // The entry is there to be ignored: vsd must stay empty below, while the PSID is taken from
    // the same info data.
    recipe.info.push_back(info_vsd("Not read from a short image"));
    const Read r = read_record(build_hca_image(recipe));
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_FALSE(r.info.failsafe || r.info.ps_read);
    EXPECT_EQ(r.info.image_start, 0u);
    EXPECT_STREQ(r.info.vsd, "");
    EXPECT_STREQ(r.info.psid, "VT_0000000001");
    EXPECT_EQ(r.info.guid_count, 3);
    EXPECT_EQ(r.info.guids[2], 3u);
    // Slots past guid_count keep their zero, so a consumer that prints the whole array shows 0 for
    // them.
    EXPECT_EQ(r.info.guids[3], 0u);
}

TEST(ImageRecord, NewGenerationImageReadsItsProlog16BytesOnAndTakesItsTextsFromImageInfo) {
    HcaImageRecipe recipe;
    recipe.failsafe = false;
    recipe.new_generation = true;
    recipe.chip_revision = 0xA1;
    // Four GUIDs and two MACs make 4 * 2 + 2 * 2 = 12 words. The same 12 words are refused in an
    // older image, as the failure table checks, so the limit depends on the image's generation.
    recipe.macs = {0x0000000000A0B0C0, 0x0000000000A0B0C1};
    recipe.info = {info_format(), info_fw_version(1, 2, 0), info_device_id(25408), info_psid("VT_25408000001"),
                   info_vsd("Example new-generation board")};
    const Read r = read_record(build_hca_image(recipe));
    ASSERT_TRUE(r.ok) << r.err;
    const ImageInfo& info = r.info;
    EXPECT_TRUE(info.new_generation && info.info_read);
    EXPECT_FALSE(info.failsafe || info.ps_read);
    EXPECT_EQ(info.chip_revision, 0xA1);
    EXPECT_EQ(info.device_id, 25408);
    EXPECT_EQ(std::vector<uint16_t>(info.fw_version, info.fw_version + 3), (std::vector<uint16_t>{1, 2, 0}));
    // The MAC addresses after the GUIDs are not GUIDs.
    EXPECT_EQ(info.guid_count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(info.guids[i], recipe.guids[i]);
    EXPECT_STREQ(info.vsd, "Example new-generation board");
    EXPECT_STREQ(info.psid, "VT_25408000001");
}

// One way for read_image_record to fail. The first hook alters the recipe, for faults the builder
// has to lay out, and the second patches finished bytes. An omitted out means that nothing may be
// printed.
struct ReaderFailure {
    const char* name;
    std::function<void(HcaImageRecipe&)> spec_change;
    std::function<void(HcaImage&)> change;
    std::string err;
    std::string out = "";
};

// The two do-nothing hooks fill whichever stage a case does not use; an empty std::function would
// throw when called.
void none(HcaImageRecipe&) {}
void untouched(HcaImage&) {}
void short_image(HcaImageRecipe& recipe) { recipe.failsafe = false; }

// Numbers in the expected texts are hexadecimal where the readers print them so. The insane
// pointer 0102fff0 is the image start plus the stored word, 0x30000 + 0xFFFFF0. GUID counts are in
// 32-bit words: five GUIDs give 10. The GUID count failures are also printed, with a newline that
// the returned error lacks.
const ReaderFailure READER_FAILURES[] = {
    {"NoValidPointerSector", none,
     [](HcaImage& img) {
         // A different word is cleared in each sector, at offset 8 in the first and 0x104 in the
         // second; either one must make its sector invalid.
         img.set_word(0x10008, 0);
         img.set_word(0x20104, 0);
     },
     "No valid image found."},
    {"SignatureUnreadable", none, [](HcaImage& img) { img.bytes.resize(0x20); },
     "Signature - read error (Reading 0x4 bytes from address 0x24 is out of image limits (0x20 bytes))\n"},
    {"InsaneGuidPointer", none, [](HcaImage& img) { img.set_word(0x30024, 0xFFFFF0); },
     "Failed to read GUIDs - Insane GUID pointer (0102fff0). Probably image is corrupted"},
    {"InsaneGuidCount", [](HcaImageRecipe& recipe) { recipe.guids.push_back(5); }, untouched,
     "Failed to read GUIDs - Insane Number of GUIDs (10)", "Failed to read GUIDs - Insane Number of GUIDs (10)\n"},
    {"NewGenerationGuidCountPastTheMacs",
     [](HcaImageRecipe& recipe) {
         recipe.failsafe = false;
         recipe.new_generation = true;
         // One MAC more than the accepted case above: 4 * 2 + 3 * 2 = 14 words.
         recipe.macs = {1, 2, 3};
     },
     untouched, "Failed to read GUIDs - Insane Number of GUIDs (14)", "Failed to read GUIDs - Insane Number of GUIDs (14)\n"},
    {"OlderImageWithMacsAfterItsGuids", [](HcaImageRecipe& recipe) { recipe.macs = {1, 2}; }, untouched,
     "Failed to read GUIDs - Insane Number of GUIDs (12)", "Failed to read GUIDs - Insane Number of GUIDs (12)\n"},
    // Bytes sum to 0x30: the check byte is wrong.
    {"InfoPointerCheckByte", none, [](HcaImage& img) { img.set_word(0x3001C, 0x20001000); },
     "Failed to read Info Section - Bad checksum for Info section pointer (20001000). Probably image is corrupted"},
    // 0xF0001000 passes the check byte and points at A + 0x1000, past this image's end.
    {"InfoPointerTooLarge", short_image, [](HcaImage& img) { img.set_word(0x1C, 0xF0001000); },
     "Failed to read Info Section - Info section pointer (00001000) too large. Probably image is corrupted"},
    {"InfoWithoutEndTag", [](HcaImageRecipe& recipe) { recipe.info_end_tag = false; }, untouched,
     "Info section corrupted: Section data size is 30 bytes, but end tag not found before section end."},
    {"InfoEndTagBeforeSectionEnd",
     [](HcaImageRecipe& recipe) {
         recipe.info_end_tag = false;
         // The entries take 8, 4 and 8 bytes, 0x14 in all. The end tag's own word counts as
         // consumed, so it is found after 0xc bytes. The builder's end tag is off, or a second one
         // would lengthen the section.
         recipe.info = {info_format(), HcaInfoEntry{0xFF, {}}, info_format()};
     },
     untouched, "Info section corrupted: Section data size is 14 bytes, but end tag found after c bytes."},
};

// Lets GoogleTest show a failing case by its name instead of dumping the bytes of the struct.
void PrintTo(const ReaderFailure& c, std::ostream* os) { *os << c.name; }

class ImageRecordFailure : public testing::TestWithParam<ReaderFailure> {};

// Both texts are compared whole, so a lost newline, a doubled message or unexpected output fails
// the case.
TEST_P(ImageRecordFailure, FailsWithItsText) {
    const ReaderFailure& c = GetParam();
    HcaImageRecipe recipe;
    c.spec_change(recipe);
    HcaImage img = build_hca_image(recipe);
    c.change(img);
    const Read r = read_record(img);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out);
}

// The names become part of the test names, so each must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fields, ImageRecordFailure, testing::ValuesIn(READER_FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls read_pointer_sectors directly on an image without pointer sectors. The reader must refuse
// such a call with an error of its own instead of looking for sectors that are not there.
TEST(ImageRecord, PointerSectorsOfAShortImageAreAnInternalError) {
    HcaImageRecipe recipe;
    recipe.failsafe = false;
    const HcaImage img = build_hca_image(recipe);
    MemorySource src(img.bytes, 0x10000);
    ImageInfo info;
    LastError err;
    EXPECT_FALSE(read_pointer_sectors(src, info, err));
    EXPECT_STREQ(err.err(), "Internal Error: Tried to query PS when image is not failsafe");
}

// Image Info data given word by word.
struct InfoCase {
    const char* name;
    std::vector<uint32_t> words;
    // Stands for a pointer sector read earlier: the test then puts "PS" into psid before parsing,
    // and an info entry must not replace it.
    bool ps_read;
    std::string err;  // empty: parses
    // These two tell whether the field must be found; the values expected then are fixed in the
    // test: version 2.3.4 and device id 0x5A44.
    bool version = false;
    bool device = false;
    const char* psid = "";
};

// An entry's first word holds the tag in its top byte and the length of the data in bytes below
// it: 0x01000008 is tag 1 with two words. Those words, 0x00020000 and 0x00030004, give version
// 2.3.4. In the corrupted cases the sizes are in hexadecimal, so three words read as c bytes. An
// entry claiming 0x100 bytes swallows the end tag behind it, hence "end tag not found".
const InfoCase INFO_CASES[] = {
    {"OnlyEndTag", {0xFF000000}, false, ""},
    {"AllReadFields",
     {0x00000004, 1, 0x01000008, 0x00020000, 0x00030004, 0x03000004, 0x00015A44, 0x04000010, 0x41424344, 0x45460000,
      0, 0, 0x08000004, 0x15B3, 0xFF000000},
     false, "", true, true, "ABCDEF"},
    {"PointerSectorPsidTakesPrecedence", {0x04000010, 0x41424344, 0, 0, 0, 0xFF000000}, true, "", false, false, "PS"},
    {"ShortVersionEntryIsNotRead", {0x01000004, 0x00020000, 0xFF000000}, false, ""},
    {"EntryPastTheSection", {0x01000100, 0, 0xFF000000}, false,
     "Info section corrupted: Section data size is c bytes, but end tag not found before section end."},
    {"Empty", {}, false,
     "Info section corrupted: Section data size is 0 bytes, but end tag not found before section end."},
    {"DataAfterEndTag", {0xFF000000, 0}, false,
     "Info section corrupted: Section data size is 8 bytes, but end tag found after 4 bytes."},
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class ImageInfoParse : public testing::TestWithParam<InfoCase> {};

TEST_P(ImageInfoParse, Parses) {
    const InfoCase& c = GetParam();
    std::vector<uint8_t> data;
    for (uint32_t w : c.words) append_be32(data, w);
    ImageInfo info;
    info.ps_read = c.ps_read;
    // Seeded before the parse, so that an overwritten PSID would show up as "ABCD".
    if (c.ps_read) strcpy(info.psid, "PS");
    LastError err;
    // For the empty case data() may be null and the size is 0, so the parser must report the
    // missing end tag without reading a word.
    const bool ok = parse_image_info(data.data(), uint32_t(data.size()), info, err);
    EXPECT_EQ(ok, c.err.empty());
    EXPECT_EQ(err.err(), c.err);
    EXPECT_EQ(info.fw_version_found, c.version);
    if (c.version) {
        EXPECT_EQ(info.fw_version[0], 2);
        EXPECT_EQ(info.fw_version[1], 3);
        EXPECT_EQ(info.fw_version[2], 4);
    }
    EXPECT_EQ(info.device_id_found, c.device);
    if (c.device) {
        // The entry's word is 0x00015A44; only its low 16 bits are the device id.
        EXPECT_EQ(info.device_id, 0x5A44);
    }
    EXPECT_STREQ(info.psid, c.psid);
}

INSTANTIATE_TEST_SUITE_P(Data, ImageInfoParse, testing::ValuesIn(INFO_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
