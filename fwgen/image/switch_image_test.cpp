/*
 * Builds switch images from generated firmware sources and checks their bytes, section names,
 * records and error texts. SwitchSource holds a valid default setup that each case alters, and
 * turns it into definitions and binary sections. The fixture's build runs the full sequence of
 * reading the source, init, parameter changes, apply_parameters and build, and keeps the image so
 * that its error can be read after a refusal. One test also lays the finished copy into in-memory
 * EEPROMs and reads it back with the burner's own scanning code, so writer and reader are checked
 * against each other.
 */
#include "fwgen/image/switch_image.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/be_words.h"
#include "eeburn/image/eeprom_image.h"
#include "fwgen/image/image_test_fixture.h"
#include "swimage/address_convertor.h"
#include "swimage/switch_layout.h"

using namespace eeburn;

namespace {

// The switch's EEPROMs holding the image copies where the table puts them.
class MemoryEeproms : public EepromBase {
public:
    // Contents by I2C address, the top byte of a table entry.
    std::map<uint8_t, std::vector<uint8_t>> eeproms;

    // Appends to out and leaves what it already holds. The end of the range is computed in 64
    // bits, so a large offset cannot wrap round and pass the check.
    bool read(uint8_t address, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) override {
        const auto it = eeproms.find(address);
        if (it == eeproms.end() || uint64_t(offset) + size > it->second.size())
            return fail("no bytes at %02x:%x", address, offset);
        out.insert(out.end(), it->second.begin() + offset, it->second.begin() + offset + size);
        return true;
    }
    // Lays a copy from entry first on.
    void load(const SwitchImage& image, int first) {
        // Creates every EEPROM at its table size, filled with 0xFF. The half that receives no copy
        // keeps that filling, so a scan cannot find the image there by accident.
        for (int e = 0; e < image.eeprom_count; ++e)
            eeproms[uint8_t(image.eeprom_table[e] >> 24)].resize(image.eeprom_table[e] & 0xFFFFFF, 0xFF);
        // Bytes in the EEPROMs before entry first. With 32-Kbyte parts and first 2 this is
        // 0x10000, so image offset 0 lands at offset 0 of address 0x52.
        uint32_t skip = 0;
        for (int e = 0; e < first; ++e) skip += image.eeprom_table[e] & 0xFFFFFF;
        const auto table = swimage::AddressConvertor::fromTable(image.eeprom_table.data(), 8);
        for (uint32_t i = 0; i < image.data().size(); ++i) {
            swimage::EepromSegment at{};
            // Placed byte by byte, so a copy may run across the border between two EEPROMs. A
            // failed assertion leaves load only; the calling test goes on.
            ASSERT_TRUE(table.locate(skip + i, at));
            eeproms[at.i2cAddress][at.offset] = image.data()[i];
        }
    }
};

// The inputs of one firmware source. The defaults build without error, in failsafe mode too, so a
// case changes only what it is about.
struct SwitchSource {
    int amount = 4;
    uint32_t eeprom_kb = 32;
    // The low byte of the fourth word is zero because the image puts its checksum there.
    uint32_t pll[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444400};
    // The first eight words are the room for the EEPROM table. The last two are markers that show
    // the boot code after the table is kept.
    std::vector<uint32_t> boot = {0, 0, 0, 0, 0, 0, 0, 0, 0xB0070008, 0xB0070009};
    uint32_t boot_start = 0x20000010;
    bool main = true;
    uint32_t main_start = 0x20010000;
    uint32_t main_words = 8;
    bool boot_section = true;
    std::string extra_auto;  // more parameters of the Auto group
    std::string extra_sections;
    // Full names, such as PLL.w3, of parameters to leave out of the definitions.
    std::vector<std::string> omit;

    // Every parameter except those in extra_auto's caller-made text and the section data passes
    // through here by group and name, and an omitted one yields an empty string, leaving its group
    // in place.
    std::string param(const std::string& group, const std::string& name, const std::string& attributes) const {
        for (const std::string& o : omit)
            if (o == group + "." + name) return "";
        return "  <param name=\"" + name + "\" " + attributes + "/>\n";
    }
    std::string dummy(const std::string& group, const std::string& name, uint32_t def) const {
        char value[16];
        snprintf(value, sizeof value, "0x%x", def);
        return param(group, name, std::string("type=\"dummy\" def=\"") + value + "\"");
    }
    std::string definitions() const {
        std::string d = "<group name=\"EEPROM\">\n" + dummy("EEPROM", "amount", uint32_t(amount));
        // Defines up to ten EEPROMs, more than the eight allowed. The case with amount 10 needs
        // them all, or init would stop at a missing address before the limit is tested.
        for (int i = 1; i <= std::max(amount, 0) && i <= 10; ++i) {
            d += dummy("EEPROM", "eeprom" + std::to_string(i) + "_address", 0x50 + i - 1);
            d += dummy("EEPROM", "eeprom" + std::to_string(i) + "_size", eeprom_kb);
        }
        d += "</group>\n<group name=\"PLL\">\n";
        for (int i = 0; i < 4; ++i) d += dummy("PLL", "w" + std::to_string(i + 1), pll[i]);
        // The preparation version is declared here, so the fixture finds its name in the text and
        // does not add an Auto group of its own.
        d += "</group>\n<group name=\"Auto\">\n" +
             param("Auto", "prepVerion", "type=\"dummy\" repr=\"ascii\" length=\"8\" hidden=\"1\" def=\"1.0\"") +
             dummy("Auto", "boot_start", boot_start) +
             dummy("Auto", "main_start", main_start) + extra_auto + "</group>\n<group name=\"FWInfo\">\n" +
             dummy("FWInfo", "FW_VER_MAJOR", 3) + dummy("FWInfo", "FW_VER_MINOR", 1) +
             dummy("FWInfo", "FW_VER_SUBMINOR", 7) + "</group>\n<set_default_prop allow_geo=\"1\"/>\n" +
             "<group name=\"SW\">\n" +
             param("SW", "link", "type=\"crspace\" addr=\"0x100\" bitoffs=\"0\" size=\"32\" def=\"7\"") +
             param("SW", "mode", "type=\"crspace\" addr=\"0x200\" bitoffs=\"4\" size=\"4\" def=\"3\"") +
             param("SW", "node_guid", "type=\"dummy\" repr=\"uns64\" tag=\"5\" offs=\"0\" def=\"0x0002c90200001234\"") +
             param("SW", "sys_guid", "type=\"dummy\" repr=\"uns64\" tag=\"1\" offs=\"0\" def=\"0x0002c90200001299\"") +
             "</group>\n<group name=\"PSID\">\n" +
             param("PSID", "PSID",
                   "type=\"crspace\" repr=\"ascii\" length=\"16\" addr=\"0x3ff0c\" bitoffs=\"0\" size=\"8\" "
                   "boot2=\"0\" def=\"VT_SW_PSID_0001\"") +
             "</group>\n";
        // The SW and PSID values between them give the default image its special section and its
        // IWI, NBI and RMW sections, which the tests expect by name.
        return d;
    }
    std::string sections() const {
        std::string s = boot_section ? bsection("boot", 0x20000000, 0x20000000, "0", boot) : "";
        if (main) {
            // Each code word carries its own index, so main_words sets the size of the image:
            // every word adds four bytes.
            std::vector<uint32_t> words;
            for (uint32_t i = 0; i < main_words; ++i) words.push_back(0xC0DE0000 + i);
            s += bsection("main", 0x20010000, 0x20010000, "0", words);
        }
        return s + extra_sections;
    }
};

class SwitchImageTest : public ImageTest {
protected:
    // Returns false when any step refuses. Once past the source, image_ is set even on failure,
    // and the tests read the error from it.
    bool build(const SwitchSource& src, SwitchImageOptions options = {}, const std::function<void()>& adjust = {}) {
        read_source(src.definitions(), src.sections(), 47396);
        // A failed assertion inside read_source returns only from that function, so the failure
        // has to be asked for here before db_ is used.
        if (HasFatalFailure()) return false;
        image_ = std::make_unique<SwitchImage>(options, settings_, out_);
        if (!image_->init(*db_)) return false;
        // Runs after init and before the parameters are applied, the point where values from a
        // command line would be assigned.
        if (adjust) adjust();
        return image_->apply_parameters(*db_, *source_) && image_->build(*db_, *source_);
    }
    std::vector<std::string> section_names() const {
        std::vector<std::string> out;
        // The map is keyed by offset, so the names come out in image order.
        for (const auto& [offset, name] : image_->names()) out.push_back(name);
        return out;
    }
    uint32_t word(uint32_t offset) const { return get_be32(&image_->data()[offset]); }

    std::unique_ptr<SwitchImage> image_;
};

TEST_F(SwitchImageTest, BothCopiesScanAsTheSwitchBurnerReadsThem) {
    ASSERT_TRUE(build(SwitchSource())) << image_->err();
    EXPECT_EQ(section_names(),
              (std::vector<std::string>{"PLL", "BOOT", "SPECIAL-GEO:0xffffffff", "CRSPACE-IWI-GEO:0xffffffff",
                                        "CRSPACE-NBI-1-GEO:0xffffffff", "CRSPACE-RMW-GEO:0xffffffff", "JUMP", "MAIN",
                                        "LAST"}));
    // The index of the EEPROM where each copy starts: 0 for the first and 2, half of four, for the
    // second.
    for (int first : {0, 2}) {
        SCOPED_TRACE(first);
        MemoryEeproms eeproms;
        eeproms.load(*image_, first);
        EepromImage read;
        LastError err;
        // Starts at the address of the copy's first EEPROM: 0x50 for the first copy, 0x52 for the
        // second.
        ASSERT_TRUE(scan(eeproms, uint8_t(0x50 + first), read, nullptr, false, err)) << err.err();
        ASSERT_TRUE(getSpecialFields(read, err)) << err.err();
        std::string text;
        ASSERT_TRUE(fieldToText(read.fields.at(swimage::FIELD_NODE_GUID).bytes, swimage::FIELD_NODE_GUID, text, err));
        EXPECT_EQ(text, "0x0002c90200001234");
        ASSERT_TRUE(fieldToText(read.fields.at(swimage::FIELD_SYSTEM_IMAGE_GUID).bytes,
                                swimage::FIELD_SYSTEM_IMAGE_GUID, text, err));
        EXPECT_EQ(text, "0x0002c90200001299");
        ASSERT_TRUE(fieldToText(read.fields.at(swimage::FIELD_PSID).bytes, swimage::FIELD_PSID, text, err));
        EXPECT_EQ(text, "VT_SW_PSID_0001");
    }
    // One record set per copy; the second copy starts in the third EEPROM.
    ASSERT_EQ(image_->guid_records.size(), 2u);
    EXPECT_EQ(image_->guid_records[1].device, 0x52);
    // Both copies start at the beginning of an EEPROM and all parts have the same size, so a field
    // has the same position in each and only the device differs.
    EXPECT_EQ(image_->guid_records[0].position, image_->guid_records[1].position);
    EXPECT_EQ(image_->guid_records[0].device, 0x50);
    ASSERT_EQ(image_->crc_records.size(), 2u);
    EXPECT_EQ(image_->sysguid_records.size(), 2u);
    // The source defines no board serial number field, so no record may appear for it.
    EXPECT_TRUE(image_->bsn_records.empty());
    const uint32_t crc_at = image_->crc_records[0].crc.position;
    // The last word the CRC covers lies directly before the CRC word.
    EXPECT_EQ(image_->crc_records[0].to.position, crc_at - 4);
}

// One variation of the default source with its expected outcome: either a refusal or a build whose
// result is examined.
struct SwitchCase {
    const char* name;
    std::function<void(SwitchSource&)> setup;
    bool failsafe;
    // Only a part of the error text has to match, so a case can leave out values such as the exact
    // image size.
    std::string error;  // empty: the build succeeds
    // May be empty when a successful build is all that is asked; it is not called for a case that
    // expects an error.
    std::function<void(const SwitchImage&, const std::vector<std::string>& names)> check;
};

TEST_F(SwitchImageTest, CasesOfTheSwitchImage) {
    const std::vector<SwitchCase> cases = {
        {"PllChecksumByte", [](SwitchSource&) {}, true, "",
         [](const SwitchImage& image, const std::vector<std::string>&) {
             EXPECT_EQ(image.pll[3], 0x44444447u);
             EXPECT_EQ(get_be32(&image.data()[12]), 0x44444447u);
             // The last word of the 40-byte PLL area, which is padded with zeros after its four
             // words.
             EXPECT_EQ(get_be32(&image.data()[36]), 0u);
         }},
        {"PllFourthWordWithALowByte", [](SwitchSource& s) { s.pll[3] = 0x44444401; }, true,
         "Fourth word of PLL (PLL.w4 parameter) - LSB byte should be zero.", {}},
        {"OddEepromAmount", [](SwitchSource& s) { s.amount = 3; }, true, "EEPROMs amount (3) must be even.", {}},
        {"TooManyEeproms", [](SwitchSource& s) { s.amount = 10; }, true, "Too many EEPROMs (10) - Maximum is 8", {}},
        {"NoEepromsLeaveNoRoomForAFailsafeImage", [](SwitchSource& s) { s.amount = 0; }, true,
         "Image too big (0x", {}},
        {"TableEntriesCarrySizesAndAddresses", [](SwitchSource& s) { s.amount = 2; }, false, "",
         [](const SwitchImage& image, const std::vector<std::string>&) {
             // Address 0x50 in the top byte and 32 Kbytes, 0x8000, below it.
             EXPECT_EQ(image.eeprom_table[0], 0x50008000u);
             EXPECT_EQ(image.eeprom_table[1], 0x51008000u);
             EXPECT_EQ(image.eeprom_table[2], 0u);
             // A 40-byte boot executable: the table in its first 32 bytes, its own last 8.
             std::vector<uint32_t> boot;
             // The boot section starts at 40 with its load address and word count, so its code
             // runs from 48 to 88 and the start address follows at 88.
             for (uint32_t at = 48; at < 88; at += 4) boot.push_back(get_be32(&image.data()[at]));
             EXPECT_EQ(boot, (std::vector<uint32_t>{0x50008000, 0x51008000, 0, 0, 0, 0, 0, 0, 0xB0070008,
                                                    0xB0070009}));
             EXPECT_EQ(get_be32(&image.data()[40]), 0x20000000u);
             EXPECT_EQ(get_be32(&image.data()[44]), 10u);
             EXPECT_EQ(get_be32(&image.data()[88]), 0x20000010u);
         }},
        {"StartAddressTooLow",
         [](SwitchSource& s) {
             // One below the lowest address allowed, while the load address is valid, so only the
             // start check can refuse it.
             s.extra_sections = bsection("diag", 0x20020000, 0x20020000, "0", {1});
             s.extra_auto = s.dummy("Auto", "diag_start", 0x1FFFFFFF);
         },
         true, "Section diag - start address (0x1fffffff) must be greater than 0x20000000\n", {}},
        {"LoadAddressTooLow",
         [](SwitchSource& s) {
             // Here the start parameter is valid and the load address is not, which gets past the
             // start check to the one after it.
             s.extra_sections = bsection("diag", 0x1000, 0x20020000, "0", {1});
             s.extra_auto = s.dummy("Auto", "diag_start", 0x20020000);
         },
         true, "Section diag - load address (0x1000) must be greater than 0x20000000\n", {}},
        {"StartParameterMissing",
         [](SwitchSource& s) { s.extra_sections = bsection("diag", 0x20020000, 0x20020000, "0", {1}); }, true,
         "Auto parameter Auto.diag_start must be specified.", {}},
        {"OtherExecutablesAreCheckedNotWritten",
         [](SwitchSource& s) {
             s.extra_sections = bsection("diag", 0x20020000, 0x20020000, "0", {1});
             s.extra_auto = s.dummy("Auto", "diag_start", 0x20020000);
         },
         true, "",
         [](const SwitchImage& image, const std::vector<std::string>& names) {
             EXPECT_EQ(std::count(names.begin(), names.end(), "diag"), 0);
             ASSERT_EQ(image.executables.size(), 2u);
             // diag stands after main in the source text but comes first here, so the list does
             // not follow the order of the source.
             EXPECT_EQ(image.executables[0].first, "diag");
             EXPECT_EQ(image.executables[1].first, "main");
         }},
        {"MainStartNone", [](SwitchSource& s) { s.main_start = 0xFFFFFFFF; }, true, "",
         [](const SwitchImage&, const std::vector<std::string>& names) {
             EXPECT_EQ(std::count(names.begin(), names.end(), "JUMP"), 0);
             // MAIN is still written, directly before LAST, although the jump is left out.
             EXPECT_EQ(names[names.size() - 2], "MAIN");
         }},
        {"WithoutMain", [](SwitchSource& s) { s.main = false; }, true, "",
         [](const SwitchImage& image, const std::vector<std::string>& names) {
             EXPECT_EQ(names.back(), "LAST");
             EXPECT_EQ(names[names.size() - 2], "CRSPACE-RMW-GEO:0xffffffff");
             // LAST is three words: GEO id, header and CRC. Its header has length 1, for the CRC
             // alone.
             const size_t n = image.data().size();
             EXPECT_EQ(get_be32(&image.data()[n - 12]), 0xFFFFFFFFu);
             EXPECT_EQ(get_be32(&image.data()[n - 8]), 0x63000001u);
         }},
        {"FirstHalfTooSmall", [](SwitchSource& s) { s.main_words = 0x3FD0; }, true,
          "bytes) to fit to first half of EEPROMs (0x10000 bytes)", {}},
        {"TheSameImageFitsWithoutFailsafe", [](SwitchSource& s) { s.main_words = 0x3FD0; }, false, "", {}},
        {"WithoutBoot", [](SwitchSource& s) { s.boot_section = false; }, true,
         "\"boot\" executable must be specified.", {}},
        {"BootNotAligned", [](SwitchSource& s) {
             // Written by hand because bsection produces whole words and this case needs six
             // bytes. The start attribute of 0 does no harm, as the start address is taken from
             // Auto.boot_start.
             s.boot_section = false;
             s.extra_sections = "<bsection name=\"boot\" beg=\"0x20000000\" start=\"0\">\n01 02 03 04 05 06 \n</bsection>\n";
         },
         true, "Boot section - data size (0x6) must be 4-bytes aligned.", {}},
        {"EepromAddressMissing", [](SwitchSource& s) { s.omit = {"EEPROM.eeprom2_size"}; }, true,
         "Parameter EEPROM.eeprom2_size (size of EEPROM #2 in Kbytes) must be specified.", {}},
        {"PllWordMissing", [](SwitchSource& s) { s.omit = {"PLL.w3"}; }, true,
         "Parameter PLL.w3 (third dword of PLL) must be specified.", {}},
        {"AmountMissing", [](SwitchSource& s) { s.omit = {"EEPROM.amount"}; }, true,
         "Parameter EEPROM.amount (amount of EEPROMS) must be specified.", {}},
        // Special fields whose id or size the section cannot carry, refused before a buffer is sized by them.
        {"TagBeyondAFieldId",
         [](SwitchSource& s) { s.extra_auto = s.param("Auto", "wide", "type=\"dummy\" tag=\"70000\" offs=\"0\" def=\"1\""); },
         true, "Parameter Auto.wide: tag 70000 does not fit a special field id (0 to 65535).", {}},
        {"NegativeTag",
         [](SwitchSource& s) { s.extra_auto = s.param("Auto", "wide", "type=\"dummy\" tag=\"-2\" offs=\"0\" def=\"1\""); },
         true, "Parameter Auto.wide: tag -2 does not fit a special field id (0 to 65535).", {}},
        {"FieldBeyondTheSection",
         [](SwitchSource& s) {
             // The limit in the message, 0x3fff4 bytes, is 65533 words; with the tag and the CRC
             // that makes the 65535 words a header can express.
             s.extra_auto = s.param("Auto", "far", "type=\"dummy\" tag=\"7\" offs=\"0xfffffff0\" def=\"1\"");
         },
         true, "Parameter Auto.far: offs 0xfffffff0 and 4 bytes of value do not fit a special section (0x3fff4 bytes).",
         {}},
        {"FieldsTogetherBeyondTheSection",
         [](SwitchSource& s) {
             // The field ends at 0x3fff4 and so fits by itself, with 65533 data words, a tag and
             // the CRC making 65535. The two GUID fields add three words each, which gives 65541.
             s.extra_auto = s.param("Auto", "far", "type=\"dummy\" tag=\"7\" offs=\"0x3fff0\" def=\"1\"");
         },
         true, "Special area of GEO 0xffffffff - 65541 words do not fit a section (at most 65535).", {}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each case, so that one case's changes do not reach the next.
        SwitchSource src;
        c.setup(src);
        const bool ok = build(src, {.failsafe = c.failsafe});
        if (!c.error.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_NE(image_->err_text().find(c.error), std::string::npos) << image_->err_text();
            // A refused build has no finished image to examine.
            continue;
        }
        // This assertion ends the whole test, so the cases after a build that fails unexpectedly
        // are not run.
        ASSERT_TRUE(ok) << image_->err();
        if (c.check) c.check(*image_, section_names());
    }
}

TEST_F(SwitchImageTest, DebugSwitchesTraceTheTableAndTheExecutables) {
    ASSERT_TRUE(build(SwitchSource(), {.eeprom_debug = true, .exe_debug = true})) << image_->err();
    // The whole output is compared, so any further message would fail the test too. The table
    // trace shows all eight entries although only four are in use, and boot is traced ahead of the
    // other executables.
    EXPECT_EQ(take_printed(),
              "EEPROMs amount=4\nEEPROM #1: 0x50008000\nEEPROM #2: 0x51008000\nEEPROM #3: 0x52008000\n"
              "EEPROM #4: 0x53008000\nEEPROM #5: 0x00000000\nEEPROM #6: 0x00000000\nEEPROM #7: 0x00000000\n"
              "EEPROM #8: 0x00000000\nExe: \"boot\"; start=0x20000010\nExe: \"main\"; start=0x20010000\n");
}

TEST_F(SwitchImageTest, SectionsOfEachGeoComeInUnsignedOrderWithTheDefaultLast) {
    // Gives one CR-space value to GEO 0x10 and one special field to 0x80000000, so each id gets
    // only the kind of section its value belongs to. In a signed order 0xffffffff would be -1 and
    // come before 0x10; the expected list has it last.
    ASSERT_TRUE(build(SwitchSource(), {}, [&] {
        set("SW.link", "9", 0x10);
        set("SW.node_guid", "0x1", 0x80000000);
    })) << image_->err();
    const std::vector<std::string> names = section_names();
    // Drops PLL and BOOT at the front and JUMP, MAIN and LAST at the end, which do not depend on
    // the GEO ids.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end() - 3),
              (std::vector<std::string>{"SPECIAL-GEO:0x80000000", "SPECIAL-GEO:0xffffffff", "CRSPACE-IWI-GEO:0x00000010",
                                        "CRSPACE-IWI-GEO:0xffffffff", "CRSPACE-NBI-1-GEO:0xffffffff",
                                        "CRSPACE-RMW-GEO:0xffffffff"}));
}

}  // namespace
