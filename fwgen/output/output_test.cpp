/*
 * Writes small adapter and switch images with write() into a temporary directory and compares the
 * files, or the error text, with what is expected. The helpers fill sections with counting bytes,
 * so a wrong byte shows which section and offset it came from. The failsafe adapter test also lays
 * the blocks of the text image out again and compares them with the binary image, which ties the
 * two forms together.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fwgen/output/adapter_output.h"
#include "fwgen/output/switch_output.h"
#include "imgfile/img_reader.h"
#include "tests/support/sim_dir.h"

namespace {

std::string text_of(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> counting(size_t n, uint8_t from) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(from + i);
    return v;
}

// A failsafe adapter image in miniature: sector 0x100, pointer sectors at
// 0x100 and 0x200, copies at 0x300 and 0x500.
AdapterOutput small_adapter(bool failsafe) {
    AdapterOutput out;
    out.failsafe = failsafe;
    if (failsafe) {
        // The first two sections touch: 40 bytes from 0 and 16 more from 40 end at 56. From there
        // to the pointer sector at 0x100 no section covers the image, which gives the binary test
        // a gap to look at.
        out.invariant = {fixed_section("InvariantSector0", 0, counting(40, 0x10)),
                         fixed_section("failsafe.exe", 40, counting(16, 0x40)),
                         fixed_section("PrimaryPointerSector0", 0x100, counting(12, 0x60)),
                         fixed_section("SecondaryPointerSector0", 0x200, counting(12, 0x70))};
        out.primary_base = 0x300;
        out.secondary_base = 0x500;
        out.ps_position[0] = 0x100;
        out.ps_position[1] = 0x200;
    }
    // Positions here count from the start of a copy, so boot2.exe at 40 lands at 0x328 in the
    // primary copy and at 0x528 in the secondary one.
    out.copy = {fixed_section("PrologSection_PLL_EEPROMID", 0, counting(40, 0x80)), fixed_section("boot2.exe", 40, counting(6, 0xc0))};
    out.header.guid = {{0x24, 0}};
    out.header.crc = {{{0x28, 0}, {0x48, 0}, {0x4c, 0}}};
    out.header.major = 1;
    out.header.minor = 2;
    return out;
}

TEST(AdapterOutput, TextImageWithoutFailsafe) {
    TempDir dir;
    AdapterOutput out = small_adapter(false);
    ASSERT_TRUE(out.write(dir.file("fw.img"), "vantrel", 23108)) << out.err();
    // Section starts print in hexadecimal, so boot2.exe at 40 shows as 00000028. Its 6 bytes make
    // one line of four and a short line of two, with no padding.
    EXPECT_EQ(text_of(dir.file("fw.img")),
              "\nDEVICE_TYPE VT23108\nMAJ_FW_VER 1\nMIN_FW_VER 2\n\n\n"
              "REPLACE GUID 00000024 00\nREPLACE CRC  00000028 00 00000048 00 0000004c 00\n\n"
              "START PrologSection_PLL_EEPROMID 00000000 00\n"
              " 80 81 82 83\n 84 85 86 87\n 88 89 8a 8b\n 8c 8d 8e 8f\n 90 91 92 93\n"
              " 94 95 96 97\n 98 99 9a 9b\n 9c 9d 9e 9f\n a0 a1 a2 a3\n a4 a5 a6 a7\n"
              "END PrologSection_PLL_EEPROMID\n\n"
              "START boot2.exe 00000028 00\n c0 c1 c2 c3\n c4 c5\nEND boot2.exe\n\n");
}

TEST(AdapterOutput, FailsafeBinaryFillsGapsAndTextBlocksLayOutTheSameBytes) {
    TempDir dir;
    AdapterOutput bin = small_adapter(true);
    ASSERT_TRUE(bin.write(dir.file("fw.bin"), "Binary", 23108)) << bin.err();
    const std::vector<uint8_t> image = read_file(dir.file("fw.bin"));
    // Ends with the last byte of the secondary copy, no fill after it.
    ASSERT_EQ(image.size(), 0x500u + 46);
    // 56 is the end of failsafe.exe, 40 + 16. ASSERT rather than EXPECT ends the test at the first
    // wrong byte instead of reporting up to 200 of them.
    for (size_t i = 56; i < 0x100; ++i) ASSERT_EQ(image[i], 0xFF) << i;
    for (size_t i = 0x300 + 46; i < 0x500; ++i) ASSERT_EQ(image[i], 0xFF) << i;
    EXPECT_EQ(image[0x500 + 40], 0xc0);

    AdapterOutput text = small_adapter(true);
    ASSERT_TRUE(text.write(dir.file("fw.img"), nullptr, 23108)) << text.err();
    const std::string img = text_of(dir.file("fw.img"));
    EXPECT_NE(img.find("\n\nPS        0 00000100 00\nSIGNATURE 0 00000108 00\nIMAGE     0 00000300 00\n\n"
                       "PS        1 00000200 00\nSIGNATURE 1 00000208 00\nIMAGE     1 00000500 00\n\n\nSTART "),
              std::string::npos)
        << img;
    // The blocks, laid out at their positions over 0xFF, are the binary image.
    write_text(dir.file("blocks.img"), img.substr(img.find("START")));
    ImgBlockReader reader;
    std::vector<ImgBlock> blocks;
    ASSERT_TRUE(reader.read(dir.file("blocks.img"), blocks)) << reader.err();
    // Four invariant sections plus two sections in each of two copies.
    EXPECT_EQ(blocks.size(), 8u);
    std::vector<uint8_t> laid(image.size(), 0xFF);
    for (const ImgBlock& b : blocks) {
        // Checked before copying, since a wrong position would otherwise write past the end of
        // laid.
        ASSERT_LE(b.position + b.bytes.size(), laid.size());
        std::copy(b.bytes.begin(), b.bytes.end(), laid.begin() + b.position);
    }
    EXPECT_EQ(laid, image);
}

TEST(AdapterOutput, FormatRefusals) {
    TempDir dir;
    AdapterOutput out = small_adapter(false);
    EXPECT_FALSE(out.write(dir.file("a.img"), "hex", 23108));
    EXPECT_EQ(out.err_text(), "Output image format \"hex\" is not supported.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.img")));
    // The word list is for switch images: refused once the first line is out,
    // and the file begun is not left behind.
    EXPECT_FALSE(out.write(dir.file("a.img"), "DWords", 23108));
    EXPECT_EQ(out.err_text(), "Error: HCA image compiler currently supports only IMAGE and BINARY formats\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_FALSE(out.write(dir.file("none/a.bin"), "binary", 23108));
    EXPECT_EQ(out.err_text(), "Can't open file \"" + dir.file("none/a.bin") + "\": No such file or directory");
}

// Four EEPROMs of 0x20 bytes; the BOOT section crosses from the first into the second.
SwitchOutput small_switch(bool failsafe) {
    SwitchOutput out;
    out.failsafe = failsafe;
    out.eeprom_count = 4;
    // The top byte is the I2C address and the rest the size: 0x50000020 is 0x20 bytes at address
    // 0x50. The four entries not listed stay 0 and end the table.
    out.eeprom_table = {0x50000020, 0x51000020, 0x52000020, 0x53000020};
    // 0x30 bytes fill the first EEPROM and 0x10 bytes of the second, so a copy takes two entries
    // and a failsafe second copy starts at the third, address 0x52.
    out.data = counting(0x30, 0);
    out.names = {{0, "PLL"}, {0x18, "BOOT"}, {0x28, "LAST"}};
    return out;
}

TEST(SwitchOutput, TextCopiesCutAtSectionsAndEepromEnds) {
    TempDir dir;
    SwitchOutput out = small_switch(true);
    out.header.eeproms =
        swimage::AddressConvertor::fromTable(out.eeprom_table.data(), int(out.eeprom_table.size()) - 4);
    ASSERT_TRUE(out.write(dir.file("sw.img"), "IMAGE", 47396)) << out.err();
    // BOOT covers 0x18 to 0x27 and is cut at 0x20: its second block starts again at offset 0 of
    // EEPROM 0x51, which puts LAST, at image offset 0x28, at offset 8.
    const std::string copy0 =
        "START PLL 00000000 50\n 00 01 02 03\n 04 05 06 07\n 08 09 0a 0b\n 0c 0d 0e 0f\n 10 11 12 13\n 14 15 16 17\n"
        "END PLL\n\n"
        "START BOOT 00000018 50\n 18 19 1a 1b\n 1c 1d 1e 1f\nEND BOOT\n\n"
        "START BOOT 00000000 51\n 20 21 22 23\n 24 25 26 27\nEND BOOT\n\n"
        "START LAST 00000008 51\n 28 29 2a 2b\n 2c 2d 2e 2f\nEND LAST\n\n";
    std::string copy1 = copy0;
    // The loop ends because the replacement no longer holds the text searched for. Data bytes stop
    // at 2f, so a match can only be the address that closes a START line.
    for (size_t at; (at = copy1.find(" 50\n")) != std::string::npos;) copy1.replace(at, 4, " 52\n");
    for (size_t at; (at = copy1.find(" 51\n")) != std::string::npos;) copy1.replace(at, 4, " 53\n");
    EXPECT_EQ(text_of(dir.file("sw.img")),
              "\nDEVICE_TYPE VT47396\n\nDEVMAP 00000020 50\nDEVMAP 00000020 51\nDEVMAP 00000020 52\n"
              "DEVMAP 00000020 53\n\n\nIMAGE 0 00000000 50\nIMAGE 1 00000000 52\n\n" +
                  copy0 + copy1);
}

TEST(SwitchOutput, WordList) {
    TempDir dir;
    SwitchOutput out = small_switch(false);
    // The names map still has LAST at 0x28, which is now the image size, so no word reaches it and
    // no line names it.
    out.data.resize(0x28);  // PLL and BOOT, ending exactly at the second EEPROM's start + 8
    ASSERT_TRUE(out.write(dir.file("sw.txt"), "dwords", 47396)) << out.err();
    std::string expected = "\n#\n# Section PLL start, EEPROM:50 OFFSET:00000000 (00000000)\n";
    for (uint32_t i = 0; i < 0x28; i += 4) {
        if (i == 0x18)
            expected += "# Section PLL end\n#\n# Section BOOT start, EEPROM:50 OFFSET:00000018 (00000018)\n";
        // Words print big-endian: i = 4 gives 0x04050607.
        const uint32_t word = (i << 24) | ((i + 1) << 16) | ((i + 2) << 8) | (i + 3);
        const uint32_t o = i < 0x20 ? i : i - 0x20;
        expected += format_text("0x%08x  # EEPROM:%02x OFFSET:%08x (%08x)\n", word, i < 0x20 ? 0x50 : 0x51, o, i);
        // The word at 0x1c is the last of EEPROM 0x50. BOOT is closed and opened again there,
        // although the section itself goes on.
        if (i == 0x1c)
            expected += "# Section BOOT end\n#\n# Section BOOT start, EEPROM:51 OFFSET:00000000 (00000020)\n";
    }
    expected += "# Section BOOT end\n#\n";
    EXPECT_EQ(text_of(dir.file("sw.txt")), expected);
}

TEST(SwitchOutput, OneBinaryFilePerEeprom) {
    TempDir dir;
    SwitchOutput out = small_switch(true);
    out.data.resize(0x20);  // fills the first EEPROM exactly
    ASSERT_TRUE(out.write(dir.file("sw"), "binary", 47396)) << out.err();
    EXPECT_EQ(read_file(dir.file("sw_50.bin")), counting(0x20, 0));
    EXPECT_EQ(read_file(dir.file("sw_52.bin")), counting(0x20, 0));
    // The EEPROM after one that the copy filled exactly is still written, empty.
    EXPECT_TRUE(std::filesystem::exists(dir.file("sw_51.bin")));
    EXPECT_EQ(read_file(dir.file("sw_51.bin")).size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("sw")));

    SwitchOutput small = small_switch(false);
    // 8 bytes leave room in the first EEPROM, so here the copy ends without opening a second file.
    small.data.resize(8);
    ASSERT_TRUE(small.write(dir.file("one"), "binary", 47396));
    EXPECT_EQ(read_file(dir.file("one_50.bin")), counting(8, 0));
    EXPECT_FALSE(std::filesystem::exists(dir.file("one_51.bin")));
}

TEST(SwitchOutput, ImagePastTheTableIsRefused) {
    TempDir dir;
    SwitchOutput out = small_switch(false);
    out.eeprom_count = 2;
    // The two EEPROMs hold 0x20 + 8 = 0x28 bytes of a 0x30-byte image, so 0x28 is the first offset
    // without a place.
    out.eeprom_table = {0x50000020, 0x51000008};
    EXPECT_FALSE(out.write(dir.file("sw.img"), nullptr, 47396));
    EXPECT_EQ(out.err_text(), "Image offset 0x28 lies past the EEPROMs of the table.");
}

}  // namespace
