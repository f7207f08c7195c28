/*
 * Tests the scan of a switch image, its special fields, the text image file and the dump. Most
 * tests build an image with build_switch_image(), serve its bytes through MemoryEeproms or
 * EepromImageFile, and compare what scan() returns, prints and stores. The expected messages are
 * written out in full in most cases, so rewording one in the code means changing it here too. The
 * round-trip test ties the parts together by comparing scans from memory, from an image file and
 * from a dump that is read back.
 */
#include "eeburn/image/eeprom_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "common/be_words.h"
#include "common/crc16.h"
#include "eeburn/image/eeprom_image_file.h"
#include "tests/support/sim_dir.h"
#include "tests/support/switch_image_builder.h"

using namespace eeburn;

namespace {

// EEPROM contents held in memory.
class MemoryEeproms : public EepromBase {
public:
    MemoryEeproms(const SwitchImage& image, bool both) {
        const auto bytes = image.eeprom_bytes(both);
        // The bytes are copied, so a later change to the image does not reach the device; tests
        // change the image first or edit parts themselves.
        for (size_t i = 0; i < image.eeproms.size(); ++i) parts[uint8_t(image.eeproms[i].i2c_address)] = bytes[i];
    }
    bool read(uint8_t a, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) override {
        const auto it = parts.find(a);
        if (it == parts.end() || offset + size > it->second.size()) return fail("no such bytes");
        // Appends to out like the file-backed device, so scan() meets the same behaviour from
        // both.
        out.insert(out.end(), it->second.begin() + offset, it->second.begin() + offset + size);
        return true;
    }
    std::map<uint8_t, std::vector<uint8_t>> parts;
};

// What a FILE* receives, as a string.
class Captured {
public:
    // buf_ and size_ must be declared before file_: members are initialised in that order, and
    // open_memstream() stores through both addresses.
    Captured() : file_(open_memstream(&buf_, &size_)) {}
    ~Captured() {
        // The stream has to be closed before its buffer is freed, since closing still flushes into
        // it. The buffer belongs to the caller, hence the free().
        fclose(file_);
        free(buf_);
    }
    FILE* file() { return file_; }
    std::string text() {
        // The buffer pointer and the size are up to date only after a flush or a close.
        fflush(file_);
        return std::string(buf_, size_);
    }

private:
    char* buf_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};

struct ScanResult {
    bool ok;
    std::string err;
    std::string rows;
};

ScanResult scan_of(EepromBase& device, uint8_t a, EepromImage& image, bool upToJump = false) {
    Captured out;
    LastError err;
    const bool ok = scan(device, a, image, out.file(), upToJump, err);
    // The text is copied into the result here, before out is destroyed and frees its buffer.
    return {ok, err.err_text(), out.text()};
}

void expect_same_sections(const EepromImage& a, const EepromImage& b) {
    // The loop indexes both vectors, so unequal sizes must end the helper here. An ASSERT returns
    // from this function only; the calling test goes on.
    ASSERT_EQ(a.sections.size(), b.sections.size());
    for (size_t i = 0; i < a.sections.size(); ++i) {
        EXPECT_EQ(a.sections[i].type, b.sections[i].type) << i;
        EXPECT_EQ(a.sections[i].i2cAddress, b.sections[i].i2cAddress) << i;
        EXPECT_EQ(a.sections[i].offset, b.sections[i].offset) << i;
        EXPECT_EQ(a.sections[i].linear, b.sections[i].linear) << i;
        EXPECT_EQ(a.sections[i].bytes, b.sections[i].bytes) << i;
    }
}

class ImageTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        write_text(path, text);
        return path;
    }
    TempDir dir;
};

TEST_F(ImageTest, ScanReadsEveryPartAndPrintsItsRows) {
    const SwitchImage image = build_switch_image();
    MemoryEeproms eeproms(image, true);
    EepromImage primary;
    const ScanResult r = scan_of(eeproms, 0x50, primary);
    ASSERT_TRUE(r.ok) << r.err;
    // Each row starts where the one before it ends: PLL takes 0x28 bytes, so BOOT lies at 0x28,
    // and its 0x40 bytes put SPECIAL at 0x68.
    EXPECT_EQ(r.rows,
              "  DEV OFFSET SIZE   TYPE       STATUS\n"
              "  50  000000 000028 PLL        OK\n"
              "  50  000028 000040 BOOT       OK\n"
              "  50  000068 0000ac SPECIAL    OK\n"
              "  50  000114 000020 NBI        OK\n"
              "  50  000134 00001c IWI        OK\n"
              "  50  000150 000018 RMW        OK\n"
              "  50  000168 000010 JUMP       OK\n"
              "  50  000178 000020 CODE       OK\n"
              "  50  000198 00000c LAST       OK\n");
    // Compares addresses, not contents: the device points into the image that was scanned last, so
    // that image must stay alive while the device uses the convertor.
    EXPECT_EQ(eeproms.convertor(), &primary.convertor);
    EXPECT_EQ(primary.convertor.total(), 0x20000u);

    // The secondary copy counts its linear addresses from its own EEPROM.
    EepromImage secondary;
    ASSERT_TRUE(scan_of(eeproms, 0x52, secondary).ok);
    ASSERT_EQ(secondary.sections.size(), primary.sections.size());
    // Index 2 is SPECIAL, at 0x68 inside its own EEPROM as in the primary copy; the linear address
    // adds the 0x10000 at which the EEPROM 0x52 begins.
    EXPECT_EQ(secondary.sections[2].linear, 0x10000u + 0x68);
    EXPECT_EQ(secondary.sections[2].i2cAddress, 0x52);

    EepromImage to_jump;
    ASSERT_TRUE(scan_of(eeproms, 0x50, to_jump, true).ok);
    // Type 5 is the JUMP section. Being the last one stored shows that CODE and LAST, which follow
    // it in the full scan, were not read.
    EXPECT_EQ(to_jump.sections.back().type, 5);
}

TEST_F(ImageTest, ScanRefusals) {
    struct Case {
        const char* what;
        SwitchImageRecipe recipe;
        uint8_t at;
        bool ok;
        const char* err;
        size_t sections;
    };
    SwitchImageRecipe big_eeproms;
    big_eeproms.eeproms = {{0x50, 0x10000}, {0x51, 0x10000}};
    // Each case changes its own copy of big_eeproms, so no case sees the changes of another.
    auto with = [&](auto change) {
        SwitchImageRecipe r = big_eeproms;
        change(r);
        return r;
    };
    SwitchImageRecipe erased_pll = with([](SwitchImageRecipe& r) {
        r.pll[0] = r.pll[1] = r.pll[2] = 0xFFFFFFFF;
        r.pll[3] = 0xFFFFFFFF;
        // Keeps the builder from repairing the checksum, which would undo the fault this case is
        // about.
        r.fix_pll_checksum = false;
    });
    // Long enough sections and no LAST: the scan stops after 0x20000 bytes.
    SwitchImageRecipe no_last = with([](SwitchImageRecipe& r) {
        r.eeproms = {{0x50, 0x10000}, {0x51, 0x10000}, {0x52, 0x10000}, {0x53, 0x10000}};
        r.main_code.clear();
        r.with_last = false;
        // Each filler carries 0x1000 words, or 0x4000 bytes. Seven of them give 0x1c000, and the
        // eighth takes the scan to its limit of 0x20000, so the ninth is not read.
        for (int i = 0; i < 9; ++i) r.cr_sections.push_back({"FILL", 0, 1, std::vector<uint32_t>(0x1000, i), {}});
    });
    // The two large boot sizes stand on either side of the limit: 0x1FF2 words are 0x7fc8 bytes
    // and are refused, one word fewer passes. The 7 words of the next case are the 0x1c bytes in
    // its message. The one section kept in the refused boot cases is the PLL.
    Case cases[] = {
        {"erased", erased_pll, 0x50, false, "Bad PLL checksum: Expected: ab, Actual: f0", 0},
        {"largest boot", with([](SwitchImageRecipe& r) { r.boot_words = 0x1FF1; }), 0x50, true, "", 9},
        {"boot too big", with([](SwitchImageRecipe& r) { r.boot_words = 0x1FF2; }), 0x50, false,
         "Boot section check failed. Read boot size from eeprom 50, offset 2c is 7fc8 bytes, which is larger than "
         "32KB.",
         1},
        {"boot without table", with([](SwitchImageRecipe& r) { r.boot_words = 7; }), 0x50, false,
         "Boot section check failed. Read boot size from eeprom 50, offset 2c is 1c bytes, which is shorter than the "
         "EEPROM table.",
         1},
        {"no LAST", no_last, 0x50, true, "", 6 + 8},  // 8 of the 9 fillers reach 0x20000
        {"copy in no EEPROM of its table", big_eeproms, 0x51, false, "", 0},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        SwitchImage image = build_switch_image(k.recipe);
        MemoryEeproms eeproms(image, false);
        if (k.at == 0x51) {  // the image's table names only 0x50 and 0x51: move it to 0x51 and drop 0x51 from it
            // The device holds copies, so the image edited below has to be copied into parts
            // again.
            eeproms.parts[0x51] = eeproms.parts[0x50];
            // The 40 is the PLL's 0x28 bytes and the 8 is the boot section's header, so this
            // replaces the second word of the boot section's body.
            image.set_word(40 + 8 + 4, 0x57010000);
            // Without this the changed word would no longer match the section's CRC, and the scan
            // would fail for that reason instead of the missing table entry.
            image.reseal(image.sections[1]);
            std::copy(image.bytes.begin(), image.bytes.begin() + 200, eeproms.parts[0x51].begin());
        }
        EepromImage scanned;
        const ScanResult r = scan_of(eeproms, k.at, scanned);
        EXPECT_EQ(r.ok, k.ok);
        if (k.at == 0x51) {
            EXPECT_EQ(r.err, "EEPROM 51 is not in the image's EEPROM table");
            // The message for this case stands just above, so the err and sections values of its
            // table row are not compared.
            continue;
        }
        EXPECT_EQ(r.err, k.err);
        EXPECT_EQ(scanned.sections.size(), k.sections);
        if (!k.ok) {
            // The failure must show in the printed table as well as in the error. Passing cases
            // are left out because an empty string is found in any text.
            EXPECT_NE(r.rows.find(k.err), std::string::npos) << r.rows;
        }
    }
}

TEST_F(ImageTest, ABadCrcEndsTheScanOnItsRowKeepingWhatWasRead) {
    SwitchImage image = build_switch_image();
    const SwitchPlaced& special = image.find(98);
    // Twelve bytes in, behind the 8-byte header and the first field's id word, lies field data.
    // The section is not resealed, so its CRC no longer matches. The change has to come before
    // MemoryEeproms copies the bytes.
    image.set_word(special.at + 12, 0x12345678);
    MemoryEeproms eeproms(image, false);
    EepromImage scanned;
    const ScanResult r = scan_of(eeproms, 0x50, scanned);
    EXPECT_FALSE(r.ok);
    // rfind() with position 0 is a starts-with test; the CRC values behind the prefix are left
    // open.
    EXPECT_EQ(r.err.rfind("Bad CRC: Aclual: ", 0), 0u) << r.err;
    EXPECT_NE(r.rows.find("  50  000068 0000ac SPECIAL    Bad CRC: Aclual: "), std::string::npos) << r.rows;
    // PLL and BOOT stay; the SPECIAL section that failed its CRC is not stored.
    EXPECT_EQ(scanned.sections.size(), 2u);
}

TEST_F(ImageTest, SpecialFieldsTheirTextsAndReplacement) {
    const SwitchImage image = build_switch_image();
    MemoryEeproms eeproms(image, false);
    EepromImage scanned;
    ASSERT_TRUE(scan_of(eeproms, 0x50, scanned).ok);
    LastError err;
    ASSERT_TRUE(getSpecialFields(scanned, err)) << err.err();
    std::map<uint32_t, std::string> texts;
    for (const auto& [id, field] : scanned.fields) ASSERT_TRUE(fieldToText(field.bytes, id, texts[id], err));
    // Comparing whole maps also catches a field too many or too few.
    EXPECT_EQ(texts, (std::map<uint32_t, std::string>{{1, "0x0002c90000000103"},
                                                       {2, "Example switch"},
                                                       {5, "0x0002c90000000100"},
                                                       {6, "VT12345R01010106-001"},
                                                       {20, "VT_0000000001"}}));
    const uint32_t special_at = image.find(98).at;
    EXPECT_EQ(scanned.fields[1].linear, special_at + 12);
    // Field 20 comes from the PSID section, type 2, and not from SPECIAL; its data also begins 12
    // bytes into the section.
    EXPECT_EQ(scanned.fields[20].linear, image.find(2).at + 12);

    std::vector<uint8_t> guid;
    ASSERT_TRUE(textToField("0x2c9000100d050", 5, guid, err));
    // The text has 13 digits, so the value is padded on the left to 16 and stored with the high
    // byte first.
    EXPECT_EQ(guid, (std::vector<uint8_t>{0x00, 0x02, 0xc9, 0x00, 0x01, 0x00, 0xd0, 0x50}));
    ASSERT_TRUE(replaceField(scanned, 5, guid, err)) << err.err();
    // replaceField() changes the field's bytes but leaves the CRC stale, so this call has to
    // follow it before the section is used.
    ASSERT_TRUE(updateSpecialCrc(scanned, err));
    const EepromSection& special = scanned.sections[2];
    // The last four bytes hold the CRC as a big-endian word, computed over all the bytes in front
    // of them.
    EXPECT_EQ(get_be32(special.bytes.data() + special.bytes.size() - 4),
              Crc16::of_bytes(special.bytes.data(), special.bytes.size() - 4));
    std::string text;
    // Reads the entry in fields, which shows that replaceField() updates it along with the
    // section's bytes.
    ASSERT_TRUE(fieldToText(scanned.fields[5].bytes, 5, text, err));
    EXPECT_EQ(text, "0x0002c9000100d050");

    // A field the image does not carry is refused and nothing changes.
    scanned.fields.erase(6);
    const std::vector<uint8_t> before = special.bytes;
    std::vector<uint8_t> bsn;
    // The conversion succeeds, so the refusal that follows comes from replaceField() finding no
    // such field in the image.
    ASSERT_TRUE(textToField("VT1", 6, bsn, err));
    EXPECT_FALSE(replaceField(scanned, 6, bsn, err));
    EXPECT_STREQ(err.err(), "Bad image structure: the image carries no field Board Serial Number");
    EXPECT_EQ(special.bytes, before);
    EXPECT_FALSE(fieldToText({}, 0, text, err));
    EXPECT_STREQ(err.err(), "No string representation fot the given type ID (0)");
}

TEST_F(ImageTest, TextToFieldConversions) {
    struct Case {
        const char* text;
        uint32_t id;
        bool ok;
        const char* err;
        size_t size;
    } cases[] = {
        {"12g4", 5, false, "Failed to convert string \"12g4\" to Node GUID: Bad format", 0},
        {"0x10000000000000000", 1, false,
         "Failed to convert string \"0x10000000000000000\" to System Image GUID: Numerical result out of range", 0},
        {"ffffffffffffffff", 1, true, "", 8},
        {"", 2, true, "", 64},
        {"a", 20, false, "Failed to convert the given string \"a\" to field id 20", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        LastError err;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(textToField(k.text, k.id, bytes, err), k.ok);
        EXPECT_STREQ(err.err(), k.err);
        EXPECT_EQ(bytes.size(), k.size);
    }
    LastError err;
    std::vector<uint8_t> bytes;
    const std::string d64(64, 'd');
    ASSERT_TRUE(textToField(d64, 2, bytes, err));
    EXPECT_EQ(bytes, std::vector<uint8_t>(64, 'd'));  // no terminating zero
    std::string text;
    // All 64 bytes are in use with no zero behind them, so the text must end at the field's size.
    ASSERT_TRUE(fieldToText(bytes, 2, text, err));
    EXPECT_EQ(text, d64);
    EXPECT_FALSE(textToField(d64 + "d", 6, bytes, err));
    EXPECT_STREQ(err.err(),
                 "Field Board Serial Number size must be less than 64 characters. Given string is 65 characters long.");
}

TEST_F(ImageTest, SpecialSectionParsing) {
    struct Case {
        const char* what;
        SwitchImageRecipe recipe;
        bool ok;
        const char* err;
    };
    // Leaves the node GUID as the one field of the SPECIAL section; with the PSID from its own
    // section that makes the two fields counted below.
    SwitchImageRecipe only_guid;
    only_guid.system_image_guid.reset();
    only_guid.node_description.reset();
    only_guid.board_serial_number.reset();
    SwitchImageRecipe no_psid;
    no_psid.psid.reset();
    SwitchImageRecipe no_special;
    no_special.with_special = false;
    SwitchImageRecipe unknown = only_guid;
    unknown.cr_sections.clear();
    SwitchImageRecipe short_field = only_guid;
    Case cases[] = {
        {"only a node GUID", only_guid, true, ""},
        {"no PSID", no_psid, false, "Failed to find PSID section in the given image"},
        {"no special", no_special, false, "Failed to find Special section in the given image"},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        const SwitchImage image = build_switch_image(k.recipe);
        MemoryEeproms eeproms(image, false);
        EepromImage scanned;
        // The scan succeeds in each case, even without a SPECIAL or PSID section; the lack is
        // reported by getSpecialFields().
        ASSERT_TRUE(scan_of(eeproms, 0x50, scanned).ok);
        LastError err;
        EXPECT_EQ(getSpecialFields(scanned, err), k.ok);
        EXPECT_STREQ(err.err(), k.err);
        if (k.ok) {
            EXPECT_EQ(scanned.fields.size(), 2u);
            const SwitchPlaced& special = image.find(98);
            // The four words are the id word, two words of GUID and the CRC word.
            EXPECT_EQ(special.size, 8u + 4 * 4);  // L = 4
            EXPECT_EQ(scanned.fields[5].linear, special.at + 12);
        }
    }
    // Malformed sections are built by hand: an unknown id, and a field running into the CRC word.
    for (const auto& [words, message] : std::vector<std::pair<std::vector<uint32_t>, std::string>>{
             {{7, 0}, "Failed to parse Special section: Unknown special field id: 7"},
             {{0xFFFF0005, 0x1, 0x2, 3},
              "Failed to parse Special section: Field \"field id 3\" of size 4 bytes from offset 0x14 exceeds section "
              "size 0x1c"}}) {
        EepromImage scanned;
        // A PSID section is present so that its absence cannot be the error reported.
        EepromSection psid{"", 0x50, 0, 0, 2, std::vector<uint8_t>(32, 0)};
        put_be32(psid.bytes.data() + 8, 0x3FF0C);
        EepromSection special{"", 0x50, 0, 0x100, 98, std::vector<uint8_t>(8, 0)};
        for (uint32_t w : words) append_be32(special.bytes, w);
        append_be32(special.bytes, 0);
        scanned.sections.push_back(psid);
        scanned.sections.push_back(special);
        LastError err;
        EXPECT_FALSE(getSpecialFields(scanned, err));
        EXPECT_EQ(err.err_text(), message);
    }
}

TEST_F(ImageTest, ImageFileAndSwitchGiveTheSameSectionsAndADumpReadsBack) {
    // 8 KB EEPROMs: a long section crosses from the first into the second.
    SwitchImageRecipe recipe;
    recipe.eeproms = {{0x50, 0x2000}, {0x51, 0x2000}, {0x52, 0x2000}, {0x53, 0x2000}};
    // The filler has 0x7C0 words, or 0x1f00 bytes. In the default layout the fifth section starts
    // at 0x134, so it runs to 0x2034 and past the 0x2000 bytes of the first EEPROM.
    recipe.cr_sections.insert(recipe.cr_sections.begin(), {"FILL", 0, 1, std::vector<uint32_t>(0x7C0, 0x5A), {}});
    const SwitchImage image = build_switch_image(recipe);
    MemoryEeproms eeproms(image, true);
    EepromImage from_eeproms;
    ASSERT_TRUE(scan_of(eeproms, 0x50, from_eeproms).ok);

    EepromImageFile file;
    ASSERT_TRUE(file.open(write("switch.img", switch_image_text(image, true)).c_str())) << file.err();
    EXPECT_EQ(file.primaryAddress(), 0x50);
    EXPECT_EQ(file.secondaryAddress(), 0);
    EXPECT_EQ(file.sections()[4].name, "FILL");
    // Both pieces carry the same name in the builder's text; the second starts at offset 0 of the
    // next EEPROM.
    EXPECT_EQ(file.sections()[5].name, "FILL");
    EXPECT_EQ(file.sections()[5].i2cAddress, 0x51);
    EXPECT_EQ(file.sections()[5].offset, 0u);
    EepromImage from_file;
    ASSERT_TRUE(scan_of(file, 0x50, from_file).ok);
    expect_same_sections(from_eeproms, from_file);

    // ri's dump: the scanned sections split at the EEPROM boundaries, then read back.
    const std::string dumped = dir.file("dump.img");
    FILE* f = fopen(dumped.c_str(), "w");
    dumpImage(f, from_eeproms, true);
    // Closing flushes the dump to disk, which has to happen before open() reads it.
    fclose(f);
    EepromImageFile back;
    ASSERT_TRUE(back.open(dumped.c_str())) << back.err();
    // A scanned section has no name, so the dump names it after its type and numbers the pieces of
    // a split one.
    EXPECT_EQ(back.sections()[4].name, "IWI-0");
    EXPECT_EQ(back.sections()[5].name, "IWI-1");
    EepromImage reread;
    ASSERT_TRUE(scan_of(back, 0x50, reread).ok);
    // Equal sections show that the scan joins the two pieces again, across the EEPROM boundary,
    // into one section.
    expect_same_sections(from_eeproms, reread);
}

TEST_F(ImageTest, ImageFileBlocksAndErrors) {
    // These five lines are skipped as blocks but still counted. In the eof case START is therefore
    // 6 and the two data words are 7 and 8, which gives the 8 in its message.
    const char* const head = "# comment\n\n  \t# indented comment\nDEVICE_TYPE VT47396\nIMAGE 0 00000000 50\n";
    struct Case {
        const char* what;
        std::string text;
        const char* err;  // null: opens
    } cases[] = {
        {"appended, gap filled, overwritten",
         "START A 00000000 50\n 01 02\n 03 04\nEND A\nSTART B 00000006 50\n 07 08 END B\nSTART C 00000006 50\nff END "
         "C\nSTART D 00000002 51\n1 END D\n",
         nullptr},
        {"past the end", "START A 00000000 50\n01 02 END A\nSTART B 00000001 50\naa bb END B\n",
         "Block \"B\" for EEPROM 50 at offset 1 (2 bytes) starts inside the data already given (2 bytes) and reaches "
         "past its end"},
        {"last byte of the 64 KB", "START A 0000ffff 50\n01 END A\n", nullptr},
        // Found by fuzzing: the array grew to the offset, a gigabyte here.
        {"past 64 KB", "START A 40000134 50\n01 END A\n",
         "Block \"A\" for EEPROM 50 at offset 40000134 (1 bytes) reaches past the 64 KB that an EEPROM's offsets "
         "address"},
        {"wrong end", "START A 0 50\n01 END B\n",
         "Wrong EEPROM image format - end of section \"A\" is expected,\nwhile end of section \"B\" is detected."},
        {"no end name", "START A 0 50\n01 END", "Wrong EEPROM image format - after END name of the input section is expected."},
        {"bad byte", "START A 0 50\n01 0x02 END A\n", "Wrong EEPROM image - hexa constant 0x02has invalid characters."},
        {"eof", "START A 0 50\n 01 02\n", "PATH:8: Wrong EEPROM image format - unexpected EOF"},
        {"nothing", "", "No image sections found."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string path = write("t.img", head + k.text);
        EepromImageFile file;
        const bool ok = file.open(path.c_str());
        EXPECT_EQ(ok, k.err == nullptr);
        std::string expected = k.err ? k.err : "";
        // The path is known only at run time, so the PATH placeholder is replaced by it here.
        if (expected.rfind("PATH", 0) == 0) expected = path + expected.substr(4);
        EXPECT_EQ(file.err_text(), expected);
    }
    EepromImageFile file;
    ASSERT_TRUE(file.open(write("t.img", head + cases[0].text).c_str()));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(file.read(0x50, 0, 8, bytes));
    // A fills bytes 0 to 3, the gap at 4 and 5 becomes zero, B puts 07 08 at 6 and 7, and C then
    // replaces the 07 with ff.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0xff, 8}));
    // Bytes 4 to 8 are asked for, but the last one present is 7.
    EXPECT_FALSE(file.read(0x50, 4, 5, bytes));
    EXPECT_STREQ(file.err(), "Tried to read 5 bytes from offset 4 - Beyond device 50 size - 8.");
    EXPECT_FALSE(file.read(0x52, 0, 1, bytes));
    EXPECT_STREQ(file.err(), "Tried to read 1 bytes from offset 0 from a non existing device: 52.");
    // None of these files exists, which shows that the extension is judged before the file is
    // opened. The upper-case name is refused because the comparison is case-sensitive.
    for (const char* name : {"image.bin", "image", "image.IMG"}) {
        EXPECT_FALSE(file.open(name));
        const std::string ext = strchr(name, '.') ? strchr(name, '.') : "";
        EXPECT_EQ(file.err_text(), "Unsupported file format (" + ext + "). Supported formats: .img ");
    }
}

TEST_F(ImageTest, DumpWritesFourBytesALine) {
    EepromImage image;
    image.sections.push_back({"ReadBlock", 0x56, 0x10, 0, 0, {1, 2, 3, 4, 5, 6}});
    // With no name given, the block is labelled by its type, and type 99 is shown as LAST.
    image.sections.push_back({"", 0x56, 0x16, 0, 99, {1, 2, 3, 4}});
    Captured out;
    // Without conversion the sections are written at their own address and offset, so the image
    // needs no EEPROM table here.
    dumpImage(out.file(), image, false);
    EXPECT_EQ(out.text(),
              "START ReadBlock 00000010 56\n 01 02 03 04\n 05 06\nEND ReadBlock\n\n"
              "START LAST 00000016 56\n 01 02 03 04\nEND LAST\n\n");
}

}  // namespace
