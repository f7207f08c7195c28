/*
 * Pins the text image format from both sides: the writer's exact output, the block reader's
 * results and messages, and the word rules beneath them. Files are made in a temporary directory
 * and compared as whole strings, so a changed blank or line end fails a test. One test sends the
 * writer's blocks back through the reader.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "imgfile/img_reader.h"
#include "imgfile/img_writer.h"
#include "tests/support/sim_dir.h"

namespace {

std::string text_of(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ImgWriter, HeaderGroupsInOrderWithTheirPadding) {
    TempDir dir;
    ImgWriter w;
    ASSERT_TRUE(w.open(dir.file("a.img"))) << w.err();
    ImgHeader h;
    h.device_id = 47396;
    // `minor` stays unset, and the expected text has no MIN_FW_VER line for it.
    h.major = 1;
    h.subminor = 12;
    // The top byte of a table word is the I2C address and the low 24 bits are the size: 0x57010000
    // comes out as size 0x10000 at 0x57.
    const uint32_t table[] = {0x56008000, 0x57010000};
    h.eeproms = swimage::AddressConvertor::fromTable(table, 2);
    h.guid = {{0x10, 0x56}};
    h.guids = {{0x20, 0}};
    h.sysguid = {{0x30, 0x57}};
    h.bsn = {{0x40, 0x56}};
    h.vsd = {{0x50, 0}};
    // The CRC covers 0x100 up to the word at 0x1fc, and its own word may lie in another EEPROM,
    // here 0x57.
    h.crc = {{{0x100, 0x56}, {0x1fc, 0x56}, {0x200, 0x57}}};
    w.empty_line();
    w.header(h);
    w.switch_failsafe(0x56, 0x58);
    ASSERT_TRUE(w.close()) << w.err();
    EXPECT_EQ(text_of(dir.file("a.img")),
              "\n"
              "DEVICE_TYPE VT47396\nMAJ_FW_VER 1\nSUB_MIN_FW_VER 12\n\n"
              "DEVMAP 00008000 56\nDEVMAP 00010000 57\n\n"
              "REPLACE GUID 00000010 56\nREPLACE GUIDS 00000020 00\nREPLACE SYSGUID 00000030 57\n"
              "REPLACE BSN  00000040 56\nREPLACE VSD  00000050 00\n"
              "REPLACE CRC  00000100 56 000001fc 56 00000200 57\n\n"
              "IMAGE 0 00000000 56\nIMAGE 1 00000000 58\n\n");
}

TEST(ImgWriter, AdapterFailsafeLinesAndBlockEnds) {
    TempDir dir;
    ImgWriter w;
    ASSERT_TRUE(w.open(dir.file("a.img")));
    w.adapter_failsafe(0x10000, 0x30000, 0x20000, 0x60000);
    // Six bytes end in a short line, eight fill two lines and must not leave an empty third, and
    // size 0 gives START and END alone.
    const uint8_t bytes[] = {0xe0, 0x00, 0x01, 0xf3, 0xAB, 0x0c, 0x11, 0x22};
    w.block("six", 0x28, 0, bytes, 6);
    w.block("eight", 0x30000, 0, bytes, 8);
    w.block("none", 0x40, 0x50, bytes, 0);
    ASSERT_TRUE(w.close());
    EXPECT_EQ(text_of(dir.file("a.img")),
              "PS        0 00010000 00\nSIGNATURE 0 00010008 00\nIMAGE     0 00030000 00\n\n"
              "PS        1 00020000 00\nSIGNATURE 1 00020008 00\nIMAGE     1 00060000 00\n\n\n"
              "START six 00000028 00\n e0 00 01 f3\n ab 0c\nEND six\n\n"
              "START eight 00030000 00\n e0 00 01 f3\n ab 0c 11 22\nEND eight\n\n"
              "START none 00000040 50\nEND none\n\n");
}

TEST(ImgWriter, UnwritableFileIsRefused) {
    TempDir dir;
    ImgWriter w;
    EXPECT_FALSE(w.open(dir.file("no/such/dir.img")));
    EXPECT_EQ(w.err_text(), "Can't open file \"" + dir.file("no/such/dir.img") + "\": No such file or directory");
#ifdef __linux__
    ImgWriter full;
    // /dev/full opens normally but refuses writes for lack of space. One small block stays in the
    // stream's buffer, so the failure appears only when `close` flushes it.
    ASSERT_TRUE(full.open("/dev/full"));
    const uint8_t byte = 1;
    full.block("x", 0, 0, &byte, 1);
    EXPECT_FALSE(full.close());
    EXPECT_EQ(full.err_text(), "Write failed: No space left on device.");
#endif
}

TEST(ImgBlockReader, ReadsWhatTheWriterWrote) {
    TempDir dir;
    ImgWriter w;
    ASSERT_TRUE(w.open(dir.file("a.img")));
    w.empty_line();
    ImgHeader h;
    h.device_id = 23108;
    w.header(h);
    w.adapter_failsafe(0x10000, 0x30000, 0x20000, 0x60000);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
    // Seven bytes spread over two lines, so the reader has to join lines into one block.
    w.block("a", 0x28, 0, bytes, 7);
    w.block("b", 0x123456, 0x51, bytes + 1, 4);
    ASSERT_TRUE(w.close());
    // The header lines are directives; the image creator's reader only takes blocks.
    std::string text = text_of(dir.file("a.img"));
    // The PS, SIGNATURE and IMAGE lines also precede the first START and would be refused, so the
    // text is cut there.
    const size_t blocks_at = text.find("START");
    // The comment and the line holding only a tab must be skipped without opening a block.
    write_text(dir.file("b.img"), "# blocks only\n\t\n" + text.substr(blocks_at));
    ImgBlockReader r;
    std::vector<ImgBlock> blocks;
    ASSERT_TRUE(r.read(dir.file("b.img"), blocks)) << r.err();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].name, "a");
    EXPECT_EQ(blocks[0].position, 0x28u);
    EXPECT_EQ(blocks[0].bytes, std::vector<uint8_t>(bytes, bytes + 7));
    EXPECT_EQ(blocks[1].name, "b");
    EXPECT_EQ(blocks[1].position, 0x123456u);
    EXPECT_EQ(blocks[1].device, 0x51);
    EXPECT_EQ(blocks[1].bytes, std::vector<uint8_t>(bytes + 1, bytes + 5));
}

TEST(ImgBlockReader, Refusals) {
    struct Case {
        const char* text;
        const char* error;  // after "<path>:"
    } cases[] = {
        {"\nDEVICE_TYPE VT23108\n", "2: Unexpected token - \"DEVICE_TYPE\". Expexted \"START\"."},
        {"START a 0 0\n 01 0g\nEND a\n", "2: Expecting hexadecimal bytes . Read \"0g\"."},
        {"START a 0 0\n xx 01\n", "2: Expecting hexadecimal bytes or \"END\". Read \"xx\"."},
    };
    TempDir dir;
    for (const Case& c : cases) {
        write_text(dir.file("x.img"), c.text);
        ImgBlockReader r;
        std::vector<ImgBlock> blocks;
        EXPECT_FALSE(r.read(dir.file("x.img"), blocks)) << c.text;
        EXPECT_EQ(r.err_text(), dir.file("x.img") + ":" + c.error);
    }
    ImgBlockReader r;
    std::vector<ImgBlock> blocks;
    EXPECT_FALSE(r.read(dir.file("none.img"), blocks));
    EXPECT_EQ(r.err_text(), "Can't open file " + dir.file("none.img") + ": No such file or directory");
}

TEST(ImgWords, HexBytesKeepTheirLowBits) {
    uint8_t b = 0;
    // 0x1ff has more than 8 bits; the byte keeps the low ones, 0xff.
    EXPECT_TRUE(img_hex_byte("0x1ff", b));
    EXPECT_EQ(b, 0xff);
    EXPECT_TRUE(img_hex_byte("A", b));
    EXPECT_EQ(b, 0x0a);
    // A bare "0x" fails because the prefix is dropped only when something follows it; the x is
    // then no digit. Signs are refused for the same reason.
    for (const char* bad : {"", "0x", "1g", "-1", "+1"}) EXPECT_FALSE(img_hex_byte(bad, b)) << bad;
    const auto words = img_words("START  a\t1 0\r\n");
    ASSERT_EQ(words.size(), 3u);
    // A tab does not separate words by default, though `img_skipped_line` passes over it at the
    // start of a line.
    EXPECT_EQ(words[1], "a\t1");
    EXPECT_TRUE(img_skipped_line("  \t# note\n"));
    EXPECT_TRUE(img_skipped_line("\n"));
    EXPECT_FALSE(img_skipped_line(" END x\n"));
}

}  // namespace
