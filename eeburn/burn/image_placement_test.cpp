// A burn writes nothing unless the image file's blocks, its EEPROM table and
// the switch agree, and the read-back follows the switch rather than the writes.
#include <functional>

#include "eeburn/device/eeburn_test_fixture.h"
#include "eeburn/burn/switch_burner.h"

using namespace eeburn;

namespace {

const std::vector<SwitchEeprom> EEPROMS = {{0x50, 0x8000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x53, 0x8000}};
constexpr uint32_t FX3 = 0x00015000;       // primary 0x50, secondary 0x52
constexpr uint32_t FX3_SE51 = 0x04005000;  // primary 0x50, secondary 0x51

// code_words sets the length of the copy: 0x2100 words are 0x8400 bytes of code, more than the
// 0x8000 bytes of one EEPROM.
SwitchImage image_with(std::vector<SwitchEeprom> table, uint32_t code_words = 4) {
    SwitchImageRecipe r;
    r.eeproms = std::move(table);
    r.main_code.assign(code_words, 0x5A5A5A5A);
    return build_switch_image(r);
}

// Every START line naming EEPROM `from` names `to` instead.
std::string moved_blocks(std::string text, const std::string& from, const std::string& to) {
    // The space before and the newline after keep the match to a whole last word of a line, so the
    // same digits inside a line are passed over.
    for (size_t at = text.find(" " + from + "\n"); at != std::string::npos; at = text.find(" " + from + "\n", at)) {
        // On the first line rfind gives npos, and npos + 1 wraps to 0, the start of the text.
        const size_t line = text.rfind('\n', at) + 1;
        if (text.compare(line, 6, "START ") == 0) text.replace(at + 1, from.size(), to);
        // Moving one character on keeps a skipped match from being found again without end.
        at += 1;
    }
    return text;
}

class ImagePlacement : public SwitchTest {
protected:
    struct Outcome {
        bool ok;
        std::string error;
    };

    // Goes the way of a real burn: text to file, switch opened, copy addresses taken from the FX3
    // register, file parsed, burn. The burner is made with yes set, so its questions need no
    // input.
    Outcome burn(const std::string& text, bool failsafe, const std::string& name = "sw") {
        write_text(file("new.img"), text);
        Eeprom e;
        EXPECT_TRUE(e.open(name.c_str())) << e.err();
        EXPECT_TRUE(e.InitImageAddressesFromFx3(0x6C)) << e.err();
        EepromImageFile f;
        EXPECT_TRUE(f.open(file("new.img").c_str())) << f.err();
        FILE* out = fopen("/dev/null", "w");
        SwitchBurner burner(true, out);
        const bool ok = burner.burn(e, f, {}, failsafe);
        fclose(out);
        return {ok, burner.err_text()};
    }

    // One snapshot per EEPROM in table order, so that two calls can be compared as a whole.
    std::vector<std::vector<uint8_t>> all_bits(const std::string& name, const std::vector<SwitchEeprom>& eeproms) {
        std::vector<std::vector<uint8_t>> bits;
        for (const SwitchEeprom& e : eeproms) bits.push_back(eeprom_bits(name, uint8_t(e.i2c_address)));
        return bits;
    }
};

TEST_F(ImagePlacement, ImagesThatDisagreeWithThemselvesOrTheSwitchAreRefusedBeforeAnyWrite) {
    const SwitchImage good = image_with(EEPROMS);
    const struct {
        const char* name;
        std::vector<SwitchEeprom> eeproms;  // the switch's
        uint32_t fx3;
        bool installed;  // the switch holds both copies of a good image
        bool failsafe;
        std::function<std::string()> text;
        const char* error;
    } cases[] = {
        {"blocks name another EEPROM than the table", EEPROMS, FX3, true, true,
         [&] { return moved_blocks(switch_image_text(good, true), "50", "51"); },
         "The image's first block is in EEPROM 51, but its EEPROM table begins with EEPROM 50"},
        {"a block outside the table", EEPROMS, FX3, true, true,
         [&] { return switch_image_text(good, true) + "START X 00000000 57\n 01 02 03 04\nEND X\n"; },
         "Block \"X\" (EEPROM 57, offset 0, 4 bytes) lies outside the image's EEPROM table"},
        {"copy longer than the room before the secondary base", EEPROMS, FX3_SE51, true, true,
         [&] { return switch_image_text(image_with(EEPROMS, 0x2100), false); },
         "does not fit before the secondary copy at address 8000"},
        {"table says 8K where the switch has 32K", EEPROMS, FX3, true, true,
         [&] {
             // The first entry is 0x2000 bytes here and 0x8000 on the switch, so linear address
             // 0x2000 would be offset 0 of EEPROM 51 by the image but still EEPROM 50 by the
             // switch.
             return switch_image_text(
                 image_with({{0x50, 0x2000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x53, 0x8000}}), true);
         },
         "The image's EEPROM table differs from the switch's: entry 0 is EEPROM 50 of 2000 bytes in the image, "
         "EEPROM 50 of 8000 bytes on the switch"},
        {"table names an EEPROM the switch lacks", EEPROMS, FX3, false, false,
         [&] {
             return switch_image_text(
                 image_with({{0x50, 0x8000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x54, 0x8000}}), false);
         },
         "EEPROM 54 of the image's EEPROM table does not answer on the switch"},
        {"table names a 16 MB EEPROM", EEPROMS, FX3, false, false,
         [&] { return switch_image_text(image_with({{0x50, 0xFFFFFF}, {0x52, 0x8000}}), false); },
         "entry 0 gives EEPROM 50 ffffff bytes, more than the 64 KB an EEPROM offset reaches"},
        {"switch boots from another EEPROM", EEPROMS, FX3, false, false,
         [&] { return switch_image_text(image_with({{0x51, 0x8000}, {0x52, 0x8000}}), false); },
         "The image's EEPROM table begins with EEPROM 51, but the switch boots from EEPROM 50"},
        {"image for another switch", EEPROMS, FX3, true, true,
         [&] { return "DEVICE_TYPE VT43132\n" + switch_image_text(good, true); },
         "is for device 43132, but the switch's device id is 47396"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a switch of its own (sw0, sw1 and so on), so the contents and counters of
        // one case cannot hide what another did.
        const std::string name = "sw" + std::to_string(n++);
        make_switch(name, c.eeproms, false, c.fx3);
        if (c.installed) load(name, image_with(c.eeproms), true);
        const auto before = all_bits(name, c.eeproms);
        // The count of page writes also catches a write that puts back the same bytes, which
        // comparing the contents would miss.
        const uint64_t writes = device(name)->state().counters.program_ops;
        const Outcome o = burn(c.text(), c.failsafe, name);
        EXPECT_FALSE(o.ok);
        // A part of the text is enough: burn() puts some of these reasons inside a longer message
        // that names the image file.
        EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        EXPECT_EQ(device(name)->state().counters.program_ops, writes);
        EXPECT_EQ(all_bits(name, c.eeproms), before);
    }
}

TEST_F(ImagePlacement, AnImageNamingTheSwitchsOwnTypeIsBurnt) {
    make_switch("sw", EEPROMS, false, FX3);
    load("sw", image_with(EEPROMS), true);
    // The installed image has 4 code words and the new one 8, so the comparison below cannot pass
    // on the old contents.
    const Outcome o = burn("DEVICE_TYPE VT47396\n" + switch_image_text(image_with(EEPROMS, 8), true), true);
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(eeprom_bits("sw", 0x50), image_with(EEPROMS, 8).eeprom_bytes(true)[0]);
}

// A copy written at shifted addresses reads back fine from those addresses;
// from where the switch boots it, it does not.
TEST_F(ImagePlacement, TheReadBackOfACopyIsWhereTheSwitchBootsIt) {
    make_switch("sw", EEPROMS, false, FX3);
    // The START lines now say EEPROM 51 while the table still begins with 50. burn() would refuse
    // such a file, so the test scans it itself and calls burnCopy directly.
    write_text(file("moved.img"), moved_blocks(switch_image_text(image_with(EEPROMS), false), "50", "51"));
    EepromImageFile f;
    ASSERT_TRUE(f.open(file("moved.img").c_str())) << f.err();
    EepromImage image;
    LastError err;
    ASSERT_TRUE(scan(f, f.primaryAddress(), image, nullptr, false, err)) << err.err();
    Eeprom e;
    ASSERT_TRUE(e.open("sw"));
    ASSERT_TRUE(e.InitImageAddressesFromFx3(0x6C));
    // burn() normally sets this; the linear writes of burnCopy need a table to turn an address
    // into EEPROM and offset.
    e.setConvertor(&image.convertor);
    FILE* out = fopen("/dev/null", "w");
    SwitchBurner burner(true, out);
    // Base 0 means the primary copy, so the read-back starts at offset 0 of EEPROM 50, where this
    // copy was not written, and the first byte already differs.
    EXPECT_FALSE(burner.burnCopy(e, image, 0));
    fclose(out);
    EXPECT_NE(burner.err_text().find("Address 000000: Expected"), std::string::npos) << burner.err_text();
}

}  // namespace
