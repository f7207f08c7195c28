/*
 * Checks opening, reading and sector-size detection of FileImage against files written to a
 * temporary directory. The tests share no state, as each creates its own directory and images.
 * Error texts are compared whole, so a change of wording in the messages fails here.
 */
#include "fwburn/image/file_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/be_words.h"
#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

// Builds a zero-filled image of size bytes and stores the given values big-endian at their
// offsets; callers keep an offset at least four bytes below size.
std::vector<uint8_t> words(std::initializer_list<std::pair<uint32_t, uint32_t>> at, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    for (auto [offset, value] : at) put_be32(bytes.data() + offset, value);
    return bytes;
}

TEST(FileImage, OpenRejectsWhatIsNotAWordImage) {
    TempDir dir;
    // One byte over 4 MiB leaves a remainder of 1 when divided by 4, so the alignment check
    // refuses it.
    write_file(dir.file("odd.bin"), std::vector<uint8_t>(4 * 1024 * 1024 + 1, 0xFF));
    FileImage image;
    EXPECT_FALSE(image.open(dir.file("odd.bin").c_str()));
    EXPECT_EQ(image.err_text(), "Image size should be 4-bytes aligned. Make sure file " + dir.file("odd.bin") +
                                    " is in the right format (binary image)");
    EXPECT_FALSE(image.open(dir.file("missing.bin").c_str()));
    EXPECT_EQ(image.err_text(), "Can't open file \"" + dir.file("missing.bin") + "\" - No such file or directory\n");

    // Neither blocks nor reads as an empty image.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    for (const std::string& name : {dir.file("fifo"), dir.path()}) {
        EXPECT_FALSE(image.open(name.c_str()));
        EXPECT_EQ(image.err_text(), "Can't open file \"" + name + "\" - Not a regular file\n");
    }

    // Zero is a multiple of 4, so an empty file opens, with size 0.
    write_file(dir.file("empty.bin"), {});
    ASSERT_TRUE(image.open(dir.file("empty.bin").c_str())) << image.err();
    EXPECT_EQ(image.get_size(), 0u);
}

TEST(FileImage, ReadsStayInsideTheFile) {
    TempDir dir;
    write_file(dir.file("img.bin"), words({{0, 0x11223344}, {0xFC, 0xCAFEF00D}}, 0x100));
    FileImage image;
    uint32_t raw = 0;
    EXPECT_FALSE(image.read4(0, &raw));
    EXPECT_STREQ(image.err(), "read() when not opened");

    ASSERT_TRUE(image.open(dir.file("img.bin").c_str())) << image.err();
    ASSERT_TRUE(image.read4(0xFC, &raw)) << image.err();
    // read4() hands back the bytes in file order, so the word is converted before comparing.
    EXPECT_EQ(be32_to_host(raw), 0xCAFEF00Du);
    uint8_t bytes[4];
    ASSERT_TRUE(image.read(0, bytes, 4));
    EXPECT_EQ(bytes[0], 0x11);  // address order

    // The first three cases pass the end: 0x100 starts right at it, 0xF8 + 0x10 reaches 0x108, and
    // the third would wrap round in 32-bit arithmetic. The last two fail alignment before limits
    // are looked at.
    const struct {
        uint32_t address, length;
        const char* message;
    } bad[] = {
        {0x100, 4, "Reading 0x4 bytes from address 0x100 is out of image limits (0x100 bytes)"},
        {0xF8, 0x10, "Reading 0x10 bytes from address 0xf8 is out of image limits (0x100 bytes)"},
        {0xFFFFFFFC, 8, "Reading 0x8 bytes from address 0xfffffffc is out of image limits (0x100 bytes)"},
        {2, 4, "Address should be 4-bytes aligned."},
        {0, 6, "Length should be 4-bytes aligned."},
    };
    for (const auto& b : bad) {
        uint8_t buffer[16];
        EXPECT_FALSE(image.read(b.address, buffer, b.length));
        EXPECT_STREQ(image.err(), b.message);
    }
}

TEST(FileImage, OnlyAFailsafeImageDefinesItsSectorSize) {
    TempDir dir;
    // The second case shows which bits count: the upper half 0xABCD of the pointer word is
    // ignored, and so are the high bits of 0xFFFFFF11, leaving 0x11 = 17 and 1 << 17 = 0x20000.
    // The third changes the last digit of the word at 0x24 and so yields 0.
    const struct {
        std::vector<uint8_t> bytes;
        uint32_t sector_size;
    } cases[] = {
        // 0x14 points 0x20 into the boot code (0x30), where log2 of the sector size lives.
        {words({{0x24, 0x5A445A44}, {0x14, 0x20}, {0x50, 16}}, 0x100), 0x10000},
        {words({{0x24, 0x5A445A44}, {0x14, 0xABCD0020}, {0x50, 0xFFFFFF11}}, 0x100), 0x20000},
        {words({{0x24, 0x5A445A45}, {0x14, 0x20}, {0x50, 16}}, 0x100), 0},
        {words({{0x24, 0x5A445A44}, {0x14, 0x1000}}, 0x100), 0},  // pointer beyond the file
    };
    for (const auto& c : cases) {
        write_file(dir.file("img.bin"), c.bytes);
        FileImage image;
        ASSERT_TRUE(image.open(dir.file("img.bin").c_str()));
        EXPECT_EQ(image.get_sector_size(), c.sector_size);
    }
}

}  // namespace
