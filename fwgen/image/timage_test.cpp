/*
 * Builds adapter images from a made-up AdapterSource and checks them from two sides. EachAdapter
 * takes the finished flash bytes and runs the burner's verify_image and read_image_record over
 * them, so what the creator writes is measured by what the burner reads. Layout looks into the
 * TImage itself: a table of cases changes the source, the options or the parameter values, and
 * compares either the error text or the sections, offsets, patch records and printed warnings.
 * Both go through build() of the shared fixture and read the result from image_ afterwards.
 */
#include "fwgen/image/timage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "common/be_words.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/memory_source_test.h"
#include "fwburn/image/verify.h"
#include "fwgen/image/adapter_source_test.h"
#include "hcaimage/hca_layout.h"
#include "hcaimage/new_generation.h"

using namespace fwburn;

namespace {

// Runs the burner's verify over an image held in memory. The text it prints and the error text end
// up in out, so that a failing expectation can show how far the walk came.
bool verifies(const std::vector<uint8_t>& bytes, uint32_t sector, std::string& out) {
    MemorySource src(bytes, sector);
    VerifyResult result;
    LastError err;
    // The capture has to start before verify_image prints and be ended by GetCapturedStdout, or
    // the output would go to the test log instead of out.
    testing::internal::CaptureStdout();
    const bool ok = verify_image(src, result, err);
    out = testing::internal::GetCapturedStdout() + err.err_text();
    return ok;
}

// Finds a section by name; the first match wins. The reference points into the image, so the image
// must outlive it. A section that is not a GpSect makes the cast throw std::bad_cast, which fails
// the test just as a missing name does.
const GpSect& section(const TImage& image, const std::string& name) {
    for (const auto& s : image.sections())
        if (s->name == name) return dynamic_cast<const GpSect&>(*s);
    throw std::runtime_error("no section " + name);
}

// Reads the bytes as big-endian words. A tail shorter than a word is dropped: 10 bytes give two
// words.
std::vector<uint32_t> words_of(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) out.push_back(get_be32(&bytes[i]));
    return out;
}

// Keeps the order of the sections, so comparing the result with a list checks their order and that
// none is missing or extra.
std::vector<std::string> names(const TImage::Sections& sections) {
    std::vector<std::string> out;
    for (const auto& s : sections) out.push_back(s->name);
    return out;
}

// Failsafe and short on every adapter of the older generations, and the one
// form a new-generation adapter has: the burner's verify walk passes and its
// query reads back what the parameters gave.
class EachAdapter : public AdapterImageTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EachAdapter, ImageVerifiesAndQueriesAsTheParametersSay) {
    // The expectations follow from the device number alone: a new-generation device is never
    // expected to be failsafe.
    const bool new_gen = is_new_generation_device(GetParam());
    for (bool requested : {true, false}) {
        // The option below is set to requested, not to this value. A new-generation adapter is
        // thus asked for a failsafe image too and must still come out short.
        const bool failsafe = requested && !new_gen;
        SCOPED_TRACE(failsafe ? "failsafe" : "short");
        AdapterSource src;
        src.device = GetParam();
        TImageOptions options;
        options.failsafe = requested;
        ASSERT_TRUE(build(src, options)) << error();
        const std::vector<uint8_t> bytes = image_->flash_image();
        std::string walk;
        EXPECT_TRUE(verifies(bytes, 0x10000, walk)) << walk;

        // A fresh source over the same bytes: the query has to find everything from the flash
        // contents, without help from the TImage.
        MemorySource source(bytes, 0x10000);
        ImageInfo info;
        LastError err;
        ASSERT_TRUE(read_image_record(source, info, err, MessageSink::silent())) << err.err();
        EXPECT_EQ(info.failsafe, failsafe);
        EXPECT_EQ(info.new_generation, new_gen);
        EXPECT_TRUE(info.fw_version_found);
        EXPECT_EQ(std::vector<uint16_t>(info.fw_version, info.fw_version + 3), (std::vector<uint16_t>{2, 3, 4}));
        EXPECT_TRUE(info.device_id_found);
        EXPECT_EQ(info.device_id, GetParam());
        EXPECT_EQ(info.chip_revision, 0xA1);
        // An ASSERT, because the loop below indexes the GUIDs by this count.
        ASSERT_EQ(info.guid_count, 4);
        // The four GUIDs are consecutive from the base: i = 2 expects 0x0002c90100010002.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(info.guids[i], 0x0002c90100000000ull + 0x10000 + i) << i;
        EXPECT_STREQ(info.psid, "VT_TEST_0001");
        // An older short image has no pointer sector to hold its VSD; a
        // new-generation one gives it in its Image Info.
        EXPECT_STREQ(info.vsd, failsafe || new_gen ? "Test board" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, EachAdapter, ::testing::Values(23108u, 25208u, 25218u, 24204u, 25204u, 25408u));

// One case of the layout: how the source and the options differ from the
// defaults, and the error or what the built image must show.
struct LayoutCase {
    const char* name;
    // Runs on a fresh source and fresh options before the build. The loop calls it without testing
    // for empty, so a case with nothing to change passes no_setup.
    std::function<void(AdapterSource&, TImageOptions&, const TempDir&)> setup;
    // May be left empty: the loop then hands build() an empty function.
    std::function<void(ImageTest&)> adjust;  // values set after the definitions
    // Compared as a prefix only, so a text that ends in a path can stop before it.
    std::string error;                       // empty: the build succeeds
    // Called only when error is empty, so failing cases leave it unset.
    std::function<void(const TImage&, const std::string& printed)> check;
};

// Stands in for setup where a case changes nothing; calling an empty std::function would throw
// std::bad_function_call.
void no_setup(AdapterSource&, TImageOptions&, const TempDir&) {}

const uint32_t K64 = 0x10000;

// Two blocks in the text image format. The case that reads them expects the 8 and 4 bytes joined
// into 12: the 00000100 in the second START line opens no gap.
std::string rom_text() {
    return "# an expansion ROM\nSTART rom 00000000 00\n 01 02 03 04\n 05 06 07 08\nEND rom\n\n"
           "START more 00000100 00\n 0a 0b 0c 0d\nEND more\n";
}

class Layout : public AdapterImageTest {
public:
    // The lambdas of the case table are not members of the fixture, so they need this public way
    // to its set().
    void set_value(const std::string& name, const std::string& value) { set(name, value); }
};

TEST_F(Layout, CasesOfTheAdapterImage) {
    const std::vector<LayoutCase> cases = {
        {"FailsafeWith64KSectors",
         [](AdapterSource& s, TImageOptions&, const TempDir&) { s.cr_words.assign(0x8C00, 0x5A5A5A5A); }, {}, "",
         [](const TImage& image, const std::string&) {
             // The failsafe area is kept apart from sections(), which describes one image copy.
             EXPECT_EQ(names(image.invariant()), (std::vector<std::string>{"InvariantSector0", "failsafe.exe",
                                                                            "PrimaryPointerSector0",
                                                                            "SecondaryPointerSector0"}));
             std::vector<uint32_t> at;
             for (const auto& s : image.invariant()) at.push_back(s->offset);
             // failsafe.exe follows the 40 bytes of the invariant sector directly, while each
             // pointer sector starts on a sector boundary of its own.
             EXPECT_EQ(at, (std::vector<uint32_t>{0, 40, K64, 2 * K64}));
             // The 0x8C00 words set up for cr_init are 0x23000 bytes, which alone exceed two
             // sectors of 0x10000; with the other sections the copy still fits in three.
             EXPECT_GT(image.image_size, 2 * K64);
             EXPECT_LE(image.image_size, 3 * K64);
             EXPECT_EQ(image.image_sectors, 3u);
             // The invariant sector and the two pointer sectors fill the first three sectors, so
             // the primary copy starts at 0x30000. Its three sectors put the secondary copy at
             // 0x60000.
             EXPECT_EQ(image.primary_base, 0x30000u);
             EXPECT_EQ(image.secondary_base, 0x60000u);
             // The last copy is not padded up to a sector boundary.
             EXPECT_EQ(image.flash_image().size(), 0x60000u + image.image_size);
             // The geometry words at P = 4 of failsafe.exe: log2 of 64 KB, 1, 2, log2 of 4 MB.
             EXPECT_EQ(words_of(image.invariant()[1]->data),
                       (std::vector<uint32_t>{0xB0000000, 0xB0000010, 0xB0000001, 0xB0000002, 0xB0000016,
                                              0xB0000005, 0xB0000006}));
             // The GUIDs start after the 16-byte section header, so guids is the place of the data
             // within a copy and guids - 16 the start of the section.
             const uint32_t guids = image.guids()->offset + 16, size = image.guids()->total_size();
             // A failsafe image records its GUIDs in guids_records, one entry per copy. The short
             // image below uses guid_records instead, with a single entry.
             EXPECT_EQ(image.guid_records.size(), 0u);
             ASSERT_EQ(image.guids_records.size(), 2u);
             EXPECT_EQ(image.guids_records[0].position, 0x30000 + guids);
             EXPECT_EQ(image.guids_records[1].position, 0x60000 + guids);
             ASSERT_EQ(image.vsd_records.size(), 2u);
             // The VSD lies in the pointer sectors, 32 bytes in, and not in the image copies.
             EXPECT_EQ(image.vsd_records[0].position, K64 + 32);
             EXPECT_EQ(image.vsd_records[1].position, 2 * K64 + 32);
             // One CRC for the GUID section of each copy and one for each pointer sector. Entries
             // 1 and 3, checked below, are the secondary ones.
             ASSERT_EQ(image.crc_records.size(), 4u);
             EXPECT_EQ(image.crc_records[1].from.position, 0x60000 + guids - 16);
             // The range names its last word, not the end: the CRC sits in the last word of the
             // section at size - 4, so the covered words end with the one at size - 8.
             EXPECT_EQ(image.crc_records[1].to.position, 0x60000 + guids - 16 + size - 8);
             EXPECT_EQ(image.crc_records[1].crc.position, 0x60000 + guids - 16 + size - 4);
             EXPECT_EQ(image.crc_records[3].from.position, 2 * K64);
             EXPECT_EQ(image.crc_records[3].crc.position, 2 * K64 + 260);
         }},
        {"WithoutFailsafe",
         [](AdapterSource&, TImageOptions& o, const TempDir&) { o.failsafe = false; }, {}, "",
         [](const TImage& image, const std::string&) {
             EXPECT_TRUE(image.invariant().empty());
             EXPECT_EQ(image.primary_base, 0u);
             // Four GUIDs of two words each. The failsafe option is off here, so it is
             // failsafe.exe in the source that brings the fourth GUID; without it there are three,
             // 6 words.
             EXPECT_EQ(image.guids()->size(), 8u) << "four GUIDs: the source has failsafe.exe";
             // The last section's next is 0 as long as the source has failsafe.exe, even in a
             // short image; the case without failsafe.exe expects CHAIN_END.
             EXPECT_EQ(dynamic_cast<const GpSect&>(*image.sections().back()).next, 0u);
             ASSERT_EQ(image.guid_records.size(), 1u);
             EXPECT_EQ(image.guid_records[0].position, image.guids()->offset + 16);
             // Only the GUID section needs its CRC redone, as there are no pointer sectors.
             EXPECT_EQ(image.crc_records.size(), 1u);
             EXPECT_EQ(image.flash_image().size(), image.image_size);
         }},
        {"FailsafeWithoutFailsafeExe",
         [](AdapterSource& s, TImageOptions&, const TempDir&) { s.boot0 = false; }, {},
         "Failsafe image requested, but boot0 section (failsafe.exe) not found in file ", {}},
        {"ShortWithoutFailsafeExe",
         [](AdapterSource& s, TImageOptions& o, const TempDir&) {
             s.boot0 = false;
             o.failsafe = false;
         },
         {}, "",
         [](const TImage& image, const std::string&) {
             EXPECT_EQ(image.guids()->size(), 6u);
             EXPECT_EQ(dynamic_cast<const GpSect&>(*image.sections().back()).next, CHAIN_END);
         }},
        {"NewGeneration", [](AdapterSource& s, TImageOptions&, const TempDir&) { s.device = 25418; }, {}, "",
         [](const TImage& image, const std::string&) {
             // The options still ask for failsafe, which a new-generation image passes over
             // without an error.
             EXPECT_FALSE(image.failsafe());
             EXPECT_TRUE(image.invariant().empty());
             const std::vector<uint32_t> prolog = words_of(image.sections()[0]->bytes());
             ASSERT_EQ(prolog.size(), 14u);
             EXPECT_EQ(std::vector<uint32_t>(prolog.begin(), prolog.begin() + 4),
                       (std::vector<uint32_t>{0x56544657, 0x8CDFD000, 0xDEAD9270, 0x4154BEEF}));
             // Word 6 after the four leading words. Its top byte makes the four bytes add up to 0
             // modulo 256: 0xF3 + 0x0D = 0x100.
             EXPECT_EQ(prolog[4 + 6], 0xF300000Du) << "failsafe word: enable 1, zebra size 5";
             // The prolog's 14 words are 56 bytes, and the next section follows without a gap.
             EXPECT_EQ(image.sections()[1]->offset, 56u);
             // The four GUIDs take words 0 to 7 and the MACs words 8 to 11, so word 8 is the first
             // MAC word.
             EXPECT_EQ(words_of(image.guids()->data).size(), 12u);
             EXPECT_EQ(words_of(image.guids()->data)[8], 0x77u);
         }},
        {"NewGenerationWithoutMacs",
         [](AdapterSource& s, TImageOptions&, const TempDir&) {
             s.device = 26478;
             // One missing MAC parameter is enough to drop all four MAC words: the section shrinks
             // from 12 words to 8.
             s.omit = {"IB.port2mac_47_32"};
         },
         [](ImageTest& t) { t.settings_.warnings = false; }, "",
         [](const TImage& image, const std::string& printed) {
             // The case turns settings_.warnings off, and this warning is expected all the same.
             EXPECT_EQ(printed, "-W- Missing MAC parameter: IB.port2mac_47_32. Probably an old FW.\n");
             EXPECT_EQ(image.guids()->size(), 8u);
         }},
        {"MissingGuidsWarnAndTheSystemImageGuidFallsBack",
         [](AdapterSource& s, TImageOptions&, const TempDir&) {
             // Takes away the low half of the second GUID and both halves of the system image
             // GUID, which is the fourth.
             s.omit = {"IB.port1guid_31_0", "IB.systemimageguid_63_32", "IB.systemimageguid_31_0"};
         },
         {}, "",
         [](const TImage& image, const std::string& printed) {
             EXPECT_EQ(printed,
                       "-W- Missing GUID parameter : IB.port1guid_31_0.\n"
                       "-W- Missing GUID parameter : IB.systemimageguid_63_32.\n"
                       "-W- Missing GUID parameter : IB.systemimageguid_31_0.\n");
             const std::vector<uint32_t> w = words_of(image.guids()->data);
             // GUID n takes words 2n and 2n + 1, high half first, so the missing port1guid_31_0 is
             // w[3] and stays 0.
             EXPECT_EQ(w[3], 0u);
             // The system image GUID in words 6 and 7 takes over the first GUID, words 0 and 1,
             // instead of staying 0.
             EXPECT_EQ(w[6], w[0]);
             EXPECT_EQ(w[7], w[1]);
         }},
        {"EmptyRevisionIdIsA0", no_setup, [](ImageTest& t) { static_cast<Layout&>(t).set_value("FW._RevisionID", ""); },
         "",
         [](const TImage& image, const std::string&) {
             // The revision is the top byte of this word. EachAdapter reads back 0xA1 from the
             // unchanged source, so A0 shows that the empty value has its own default.
             EXPECT_EQ(get_be32(&image.sections()[0]->bytes()[FW_ID_OFFSET]), 0xA0020000u);
         }},
        {"BadRevisionId", no_setup, [](ImageTest& t) { static_cast<Layout&>(t).set_value("FW._RevisionID", "xyz"); },
         "Invalid VTL revision ID (xyz)", {}},
        {"InfoPointerCarriesItsCheckByte", no_setup, {}, "",
         [](const TImage& image, const std::string&) {
             // The low 24 bits point at the data of ImageInfo, past its 16-byte header. The top
             // byte brings the sum of the four bytes to 0 modulo 256: a pointer of 0x0000c8 would
             // get 0x38, as 0xc8 + 0x38 = 0x100.
             const uint32_t word = get_be32(&image.sections()[0]->bytes()[INFO_PTR_OFFSET]);
             EXPECT_EQ(word & 0xFFFFFF, section(image, "ImageInfo").offset + 16);
             EXPECT_EQ(((word >> 24) + (word >> 16) + (word >> 8) + word) & 0xFF, 0u);
         }},
        {"InfoPointerLimit",
         [](AdapterSource&, TImageOptions& o, const TempDir& dir) {
             // User data comes before ImageInfo, so 0x1000000 bytes of it push the pointer to
             // 0x10000c8, more than the 24 bits of the pointer word can hold.
             write_file(dir.file("big.bin"), std::vector<uint8_t>(0x1000000, 0));
             o.user_data_path = dir.file("big.bin");
         },
         {}, "Info section pointer is 0x10000c8. Must be less than 0xffffff", {}},
        {"EveryOptionalSectionInItsPlace",
         [](AdapterSource& s, TImageOptions& o, const TempDir& dir) {
             s.boot3 = true;
             // The extension is in capitals on purpose: it is accepted in either letter case,
             // while .hex is refused in a later case.
             write_text(dir.file("rom.IMG"), rom_text());
             write_file(dir.file("user.bin"), {1, 2, 3, 4, 5, 6, 7, 8});
             write_text(dir.file("board.conf"), "[ADAPTER]\nPSID = VT_TEST_0001\n");
             o.exp_rom_path = dir.file("rom.IMG");
             o.user_data_path = dir.file("user.bin");
             o.conf_path = dir.file("board.conf");
         },
         {}, "",
         [](const TImage& image, const std::string&) {
             // The whole list is compared, as the order of the sections matters: it is the order
             // in which they lie in the copy.
             EXPECT_EQ(names(image.sections()),
                       (std::vector<std::string>{"PrologSection_PLL_EEPROMID", "boot2.exe", "boot2.exe_boot3",
                                                 "StaticConfigurationCection0", "ExpansionROMSection",
                                                 "UserDataSection", "GUIDsSection", "ImageInfo", "cr_init",
                                                 "StaticConfigurationSection1", "IriscsJumpAddressesSection",
                                                 "ConfFileSection"}));
             EXPECT_EQ(section(image, "ExpansionROMSection").data,
                       (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0xa, 0xb, 0xc, 0xd}));
             EXPECT_EQ(section(image, "ExpansionROMSection").type, uint32_t(SECT_ROM));
             EXPECT_EQ(section(image, "UserDataSection").type, uint32_t(SECT_USER_DATA));
             EXPECT_EQ(words_of(section(image, "StaticConfigurationCection0").data),
                       (std::vector<uint32_t>{0xf0200, 7, 0xFFFFFFFF}));
             EXPECT_EQ(words_of(section(image, "StaticConfigurationSection1").data),
                       (std::vector<uint32_t>{0xf0100, 5, 0xFF}));
             EXPECT_EQ(words_of(section(image, "IriscsJumpAddressesSection").data),
                       (std::vector<uint32_t>{0xf0000, 0x4010}));
             EXPECT_EQ(section(image, "cr_init").address, 0x4000u);
             EXPECT_EQ(words_of(section(image, "cr_init").data), AdapterSource().cr_words);
             // The c parameter went into boot2.exe's copy in the image.
             EXPECT_EQ(words_of(image.sections()[1]->data)[1], 0x4444u);
             const GpSect& conf = section(image, "ConfFileSection");
             // The compressed text is filled up to whole words. The filling does no harm to
             // uncompress, which stops at the end of the zlib stream.
             EXPECT_EQ(conf.data.size() % 4, 0u);
             std::vector<uint8_t> plain(256);
             // Goes in as the room in plain and comes back as the length of the text, which bounds
             // the string compared below.
             uLongf plain_size = plain.size();
             ASSERT_EQ(uncompress(plain.data(), &plain_size, conf.data.data(), conf.data.size()), Z_OK);
             EXPECT_EQ(std::string(plain.begin(), plain.begin() + plain_size), "[ADAPTER]\nPSID = VT_TEST_0001\n");
             std::string walk;
             EXPECT_TRUE(verifies(image.flash_image(), K64, walk)) << walk;
         }},
        {"ExpansionRomOfAnotherExtension",
         [](AdapterSource&, TImageOptions& o, const TempDir& dir) {
             write_text(dir.file("rom.hex"), rom_text());
             o.exp_rom_path = dir.file("rom.hex");
         },
         {}, "Bad extension for expantion rom file: ", {}},
        {"ExpansionRomNotOfWords",
         [](AdapterSource&, TImageOptions& o, const TempDir& dir) {
             // Six bytes are no whole number of words, so the size is refused although the .bin
             // extension is accepted.
             write_file(dir.file("rom.bin"), {1, 2, 3, 4, 5, 6});
             o.exp_rom_path = dir.file("rom.bin");
         },
         {}, "Bad expantion rom size (0x6) read from file ", {}},
        {"MissingExpansionRom",
         [](AdapterSource&, TImageOptions& o, const TempDir& dir) { o.exp_rom_path = dir.file("none.bin"); }, {},
         "Can't open file \"", {}},
        {"WithoutConfigurationFileTheJumpTableIsLast", no_setup, {}, "",
         [](const TImage& image, const std::string&) {
             EXPECT_EQ(image.sections().back()->name, "IriscsJumpAddressesSection");
         }},
        {"SectorLogPointerNotAWordOffset", [](AdapterSource& s, TImageOptions&, const TempDir&) { s.log2_ptr = 6; },
         {}, "Error: FW._log2_sector_sz_ptr is 6. Must by multiple of 4!!!\n", {}},
        {"FailsafeExeTooShortForTheGeometryWords",
         [](AdapterSource& s, TImageOptions&, const TempDir&) { s.log2_ptr = 16; }, {},
         "Error: FW._log2_sector_sz_ptr is 16, but failsafe.exe holds only 0x1c bytes: the flash geometry words do "
         "not fit.\n",
         {}},
        {"InvariantAreaLongerThanASector",
         [](AdapterSource& s, TImageOptions&, const TempDir&) {
             // A sector of 1 KB has 1024 bytes. failsafe.exe starts at 40 and its 250 words are
             // 1000 bytes, so the area is too long before any framing is counted; the message
             // gives 0x420, or 1056.
             s.sector_kb = 1;
             s.boot0_words = 250;
         },
         {}, "The invariant sector and failsafe.exe take 0x420 bytes: more than one flash sector (0x400).\n", {}},
        {"NoFlashGeometry", [](AdapterSource& s, TImageOptions&, const TempDir&) { s.omit = {"FW._Is_Flash"}; }, {},
         "The definitions give no flash geometry (FW._Is_Flash is missing or 0): an adapter image needs one.\n", {}},
        {"MissingPllWord", [](AdapterSource& s, TImageOptions&, const TempDir&) { s.omit = {"PLL.PLL2"}; }, {},
         "FW Parameter \"PLL.PLL2\" not found.\n", {}},
        {"MissingFlashSize", [](AdapterSource& s, TImageOptions&, const TempDir&) { s.omit = {"FW._Flash_SizeIdx"}; },
         {}, "FW Parameter \"FW._Flash_SizeIdx\" not found.\n", {}},
        {"FlashSizeIndexTooBig", [](AdapterSource& s, TImageOptions&, const TempDir&) { s.size_idx = 4; }, {},
         "_Flash_SizeIdx value (4) exceeds available sizes (4).\n", {}},
        {"MissingBoot0Load", [](AdapterSource& s, TImageOptions&, const TempDir&) { s.omit = {"Auto.boot0_load"}; },
         {}, "FW Parameter \"Auto.boot0_load\" not found - Can't create section PrimaryPointerSector0.\n", {}},
        {"NewGenerationWithoutFailsafeSettings",
         [](AdapterSource& s, TImageOptions&, const TempDir&) {
             s.device = 25408;
             s.omit = {"FW.failsafe_zebra_size"};
         },
         {}, "FW Parameter \"FW.failsafe_zebra_size\" not found - Can't create section PrologSection_PLL_EEPROMID.\n",
         {}},
    };
    // The cases share one fixture object, so what a case changes in it has to be put back here or
    // it leaks into the next one.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // NewGenerationWithoutMacs clears this flag, and later cases must not inherit that.
        settings_.warnings = true;
        AdapterSource src;
        TImageOptions options;
        c.setup(src, options, dir_);
        // The source and options are settled before the build, but adjust has to run inside it,
        // once the definitions are read, or they would overwrite its values.
        const bool ok = build(src, options, c.adjust ? [&] { c.adjust(*this); } : std::function<void()>());
        const std::string printed = take_printed();
        if (!c.error.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error().substr(0, c.error.size()), c.error);
            // check is empty for a failing case, and there is no built image to give it.
            continue;
        }
        // A case that unexpectedly fails ends the whole test here, since the check would look at
        // an image that was not built; the cases after it do not run.
        ASSERT_TRUE(ok) << error();
        c.check(*image_, printed);
    }
}

TEST_F(Layout, VersionComesFromTheDefinitions) {
    AdapterSource src;
    src.omit = {"FW.Minor Rev ID"};
    // A missing version parameter does not stop the build; it shows only when the version is asked
    // for.
    ASSERT_TRUE(build(src)) << error();
    uint32_t v[3];
    EXPECT_FALSE(image_->fw_version(v[0], v[1], v[2]));
    EXPECT_EQ(error(), "Can't get version info: Param FW.Minor Rev ID not found\n");
    // The Image Info section leaves the version out rather than failing.
    const std::vector<uint32_t> info = words_of(section(*image_, "ImageInfo").data);
    EXPECT_EQ(std::vector<uint32_t>(info.begin(), info.begin() + 3), (std::vector<uint32_t>{4, 1, 0x03000004}));
}

}  // namespace
