/*
 * Feeds small image texts to the reader through a temporary file and compares what comes out, byte
 * for byte where a message or a listing is expected. The fixture keeps the image last read, so a
 * test first loads a text and then asks that image for its sections, addresses and CRC ranges. One
 * test uses a built adapter image instead, written out as a file and read back.
 */
#include "netburn/fw_image.h"

#include <gtest/gtest.h>

#include "tests/support/korva_test_support.h"
#include "tests/support/hca_img_file.h"

namespace {

// Gives each test its own temporary directory and image, so no text or parsed state passes from
// one test to another.
class FwImageTest : public ::testing::Test {
protected:
    // Reads a text as an image file; the message it raised, or "" on success.
    std::string load(const std::string& text) {
        // A text that reads well is opened once, into image_. One that raises is opened a second
        // time in a separate object, whose message is the result.
        write_text(path_, text);
        // A fresh object is needed because sections, signatures and the device map would otherwise
        // stay from the previous text and cause faults of their own.
        image_ = FwImage();
        return raised([&] { image_.Open(path_); }) == "(nothing raised)" ? "" : raised([&] {
            FwImage again;
            again.Open(path_);
        });
    }
    // Must stay declared before path_, whose initializer calls it.
    TempDir dir_;
    std::string path_ = dir_.file("t.img");
    FwImage image_;
};

// One text per rule of the reader. An empty message means that the text must be accepted, and the
// number after the path is the line at fault.
TEST_F(FwImageTest, ReaderCases) {
    const std::string p = path_;
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"START A 00000100 00\n 01 02 03 04\nEND A\n", ""},
        {"START A 00000100 00\n 01 02 03 04 05 06\nEND A\n", p + ":2: Section data line must have multiple of 4 bytes."},
        {"START A 00000100 00\n 1ff 2 3 4\nEND A\n", ""},
        {"START A 00000100 00\n 1g 2 3 4\nEND A\n", p + ":2: Data byte (1g) contains invalid characters"},
        {"REPLACE CRC 100 0 1fc 0 200\n", p + ":1: 'REPLACE' directive must contain 8words."},
        {"REPLACE CRC 100 0 1fc 0 200 0\n", ""},
        {"REPLACE MAC 100 0\n", p + ":1: Unknown replace field type 'MAC' ."},
        {"SIGNATURE 0 8 0\nSIGNATURE 0 8 0\n", p + ":2: Tried to set signature 0 which is already set"},
        {"PS 2 8 0\n", p + ":1: 'PS' directive - image index (2) can be iether 0 or 1"},
        {"IMAGE 0 zz 0\n", p + ":1: Error parsing offset (zz)."},
        {"IMAGE 0 10 100\n", p + ":1: Device addr must be 8 bits (100)."},
        {"START A 0 0\nEND B\n", p + ":2: END Section name (B) differs from start section name (A)."},
        {"START A 0 0\nEND\n", p + ":2: Wrong END section format - Sector name expected."},
        {"START A 0 0\nEND A\nSTART B 0 0\nEND B\n",
         "Internal Error:FwImage::SetSection() : Tried to set an existing section at addr 0"},
        {"DEVMAP 8000 50\nSTART A 0 51\nEND A\n",
         "Can't convert dev/offset to address: No mapping for the given EE loaction  (51:0)."},
        {"# comment\n\t# tabbed comment\nMAJ_FW_VER 1\nWHATEVER 1 2 3\n", ""},
        // Past its own EEPROM an offset or a section would reach the next one.
        {"DEVMAP 8000 50\nDEVMAP 8000 51\nSTART B 08000028 50\nEND B\n",
         "Can't convert dev/offset to address: No mapping for the given EE loaction  (50:8000028)."},
        {"DEVMAP 8 50\nDEVMAP 8 51\nSTART A 4 50\n 1 2 3 4\n 5 6 7 8\nEND A\n",
         p + ":6: Section A (0x8 bytes at address 0x4) runs past the end of its device."},
        {"DEVMAP 8 50\nSTART A 0 50\n 1 2 3 4\n 5 6 7 8\nEND A\n", ""},
        {"DEVMAP 8000 50\nIMAGE 0 0 50\nDEVMAP 8000 51\n",
         p + ":3: 'DEVMAP' directive must precede the sections and the directives that place addresses."},
    };
    // The text is streamed so that a failure shows which case broke.
    for (const auto& c : cases) EXPECT_EQ(load(c.text), c.message) << c.text;

    // Byte 1ff is accepted and keeps its low eight bits, ff. The CRC directive names its last
    // covered word, 1fc, so the length is 1fc + 4 - 100 = 100 hex.
    ASSERT_EQ(load("START A 00000100 00\n 1ff 2 3 4\nEND A\nREPLACE CRC 100 0 1fc 0 200 0\n"), "");
    EXPECT_EQ(image_.Sections().at(0x100).bytes, (std::vector<uint8_t>{0xff, 2, 3, 4}));
    // The range must hold the CRC word too: 100 + 104 = 204, just past the word at 200.
    const auto crcs = image_.ReplaceCrcs(0x100, 0x104);
    ASSERT_EQ(crcs.size(), 1u);
    EXPECT_EQ(crcs[0].first, 0x100u);
    EXPECT_EQ(crcs[0].length, 0x100u);
    EXPECT_EQ(crcs[0].crc_address, 0x200u);
    // Four bytes less ends at 200, which leaves the CRC word outside, so the query raises.
    EXPECT_EQ(raised([&] { image_.ReplaceCrcs(0x100, 0x100); }),
              "Replace CRC (from:100, size:100) crosses image section (addr:100 , size:256).");
    // The text had no IMAGE directive, so the address still holds UNSET.
    EXPECT_EQ(raised([&] { image_.ImageAddr(0); }), "FwImage: Tried to access uninitiated field Image Addr[0] . Check file " + p);
    EXPECT_EQ(raised([&] { image_.PsAddr(2); }),
              "FwImage::CheckInit Internal error: Trying to access field Ps Addr with index 2");
}

TEST_F(FwImageTest, FileTypesAndTheDeviceMap) {
    FwImage image;
    // The extension alone decides here: neither file needs to exist.
    EXPECT_EQ(raised([&] { image.Open("x.bin"); }), "FW file type 'bin' not yet supported");
    EXPECT_EQ(raised([&] { image.Open("x.hex"); }), "Bad FW file type (x.hex). Supported types: img, bin");
    EXPECT_EQ(raised([&] { image.Open(dir_.file("none.img")); }),
              "Can't open file \"" + dir_.file("none.img") + "\" : No such file or directory");

    // Two EEPROMs of 8000 bytes make 51 start at linear 8000, so 51:4 becomes 8004. Both sections
    // are named BOOT, which is allowed because sections are told apart by address.
    ASSERT_EQ(load("DEVICE_TYPE VT43132\nDEVMAP 00008000 50\nDEVMAP 00008000 51\nREPLACE BSN 10 51\n"
                   "IMAGE 0 7ffc 50\nIMAGE 1 4 51\nSTART BOOT 00007ffc 50\n 1 2 3 4\nEND BOOT\nSTART BOOT 0 51\n 5 6 7 8\nEND BOOT\n"),
              "");
    EXPECT_EQ(image_.DeviceType(), 43132);
    EXPECT_EQ(image_.ImageAddr(1), 0x8004u);
    EXPECT_TRUE(image_.ReplaceFields(0, 0x10000).empty());  // BSN replaces are dropped for this switch
    // The section at 8000 starts below image 1 at 8004, so it still counts as the first image's.
    EXPECT_EQ(image_.FirstImageSectors(), (std::vector<uint32_t>{0x7ffc, 0x8000}));
    testing::internal::CaptureStdout();
    image_.PrintStatus();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " FwImage Status (loaded from " + path_ +
                  "):\n===========================================\n\nSections:\n Name                           Addr      "
                  "Dev:Offset     Size\n\n BOOT                           00007ffc 50:00007ffc        4\n BOOT         "
                  "                  00008000 51:00000000        4\n\nDevMap:\n   Dev   Size\n\n0 50  00008000\n1 51  "
                  "00008000\n\n");
    uint32_t offset;
    uint8_t device;
    // 10000 is the first address after both EEPROMs, 8000 + 8000.
    EXPECT_EQ(raised([&] { Addr2OffsetDev(image_.Map(), 0x10000, offset, device); }),
              "Addr2OffsetDev: No mapping for the given addr (10000).");
}

TEST_F(FwImageTest, AnAdapterImageFileReadsWithItsCopiesAndFields) {
    const HcaImage built = build_hca_image();
    ASSERT_TRUE(write_hca_img(path_, built));
    FwImage image;
    image.Open(path_);
    EXPECT_EQ(image.DeviceType(), 23108);
    EXPECT_EQ(image.PsAddr(1), 2 * built.sector_size);
    EXPECT_EQ(image.SignatureAddr(0), built.sector_size + 8);
    EXPECT_EQ(image.ImageAddr(1), built.images[1].start);
    uint32_t first_size = 0;
    // The first copy's sections together must be as long as the built first image.
    for (uint32_t a : image.FirstImageSectors()) first_size += uint32_t(image.Sections().at(a).bytes.size());
    EXPECT_EQ(first_size, built.images[0].end() - built.images[0].start);
    // Every block holds the built bytes.
    for (const auto& [address, section] : image.Sections())
        EXPECT_TRUE(std::equal(section.bytes.begin(), section.bytes.end(), built.bytes.begin() + address)) << section.name;
}

}  // namespace
