// The board's fields written into an image in memory: what lands where, that
// the patched image still verifies, and that a GUID pointer the patch cannot
// trust leaves the buffer as it was.
#include "fwburn/burn/image_patch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fwburn/image/memory_source_test.h"
#include "tests/support/hostile_images.h"
#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

constexpr uint32_t SECTOR = 0x10000;
const uint64_t BOARD_GUIDS[MAX_GUIDS] = {0x0002C90000001000, 0x0002C90000001001, 0x0002C90000001002,
                                         0x0002C90000001003};

HcaImageRecipe recipe() {
    HcaImageRecipe r;
    r.sector_size = SECTOR;
    r.info = {info_format(), info_fw_version(1, 2, 0), info_device_id(23108), info_psid("VT_0000000001")};
    r.guids = {0x0002C90100000000ull, 0x0002C90100000100ull, 0x0002C90100000200ull, 0x0002C90100000300ull};
    return r;
}

class ImagePatchTest : public SimDirTest {
protected:
    // Opens the image as the burn does and finds its firmware images.
    void open(const std::vector<uint8_t>& bytes) {
        write_file(file("fw.bin"), bytes);
        ASSERT_TRUE(file_.open(file("fw.bin").c_str())) << file_.err();
        LastError err;
        ASSERT_TRUE(read_image_record(file_, kind_, err, MessageSink::silent())) << err.err();
        ASSERT_TRUE(find_fw_images(file_, kind_, SECTOR, images_, err)) << err.err();
    }
    ImagePatch patch() { return ImagePatch(file_.data(), QuestionMode{}, MessageSink::silent()); }

    // The patched buffer as query reads it, after a verify of the whole image.
    ImageInfo reread() {
        MemorySource src(file_.data(), SECTOR);
        VerifyResult verified;
        LastError err;
        EXPECT_TRUE(verify_image(src, verified, err, VerifyOutput::silent())) << err.err();
        ImageInfo info;
        EXPECT_TRUE(read_image_record(src, info, err, MessageSink::silent())) << err.err();
        return info;
    }

    FileImage file_;
    ImageInfo kind_;
    FwImage images_[2];
};

TEST_F(ImagePatchTest, GuidsReachBothImagesAndTheImageStillVerifies) {
    open(build_hca_image(recipe()).bytes);
    ASSERT_TRUE(patch().patch_guids(BOARD_GUIDS, nullptr, false, 2, true, images_));
    const ImageInfo info = reread();
    for (int i = 0; i < MAX_GUIDS; ++i) EXPECT_EQ(info.guids[i], BOARD_GUIDS[i]) << i;

    // Both images carry them: with the primary pointer sector unsigned, the
    // secondary image is the one read.
    std::vector<uint8_t> secondary_only = file_.data();
    memset(&secondary_only[SECTOR + PS_SIGNATURE_OFFSET], 0, 4);
    MemorySource src(secondary_only, SECTOR);
    ImageInfo secondary;
    LastError err;
    ASSERT_TRUE(read_image_record(src, secondary, err, MessageSink::silent())) << err.err();
    for (int i = 0; i < MAX_GUIDS; ++i) EXPECT_EQ(secondary.guids[i], BOARD_GUIDS[i]) << i;
}

TEST_F(ImagePatchTest, VsdAndPsidFields) {
    ImageInfo flash;
    flash.ps_read = true;
    strcpy(flash.vsd, "board vsd");
    strcpy(flash.psid, "VT_0000000001");
    const std::string given_vsd = "given vsd";
    struct Case {
        const std::string* vsd;
        const char* expect_vsd;
    };
    for (const Case& c : {Case{nullptr, "board vsd"}, Case{&given_vsd, "given vsd"}}) {
        open(build_hca_image(recipe()).bytes);
        ASSERT_TRUE(patch().patch_vsd_psid(c.vsd, nullptr, kind_, flash, SECTOR));
        const ImageInfo info = reread();
        EXPECT_STREQ(info.vsd, c.expect_vsd);
        EXPECT_STREQ(info.psid, "VT_0000000001");
    }
}

TEST_F(ImagePatchTest, UntrustedGuidPlacesLeaveTheBufferUnchanged) {
    for (Hostile kind : {Hostile::GUID_PTR_OTHER_SECTION, Hostile::GUID_PTR_AT_ITSELF, Hostile::GUID_SECTION_ODD,
                         Hostile::SECONDARY_GUID_PTR_OTHER}) {
        const std::vector<uint8_t> bytes = hostile_hca_image(kind, recipe()).bytes;
        open(bytes);
        EXPECT_FALSE(patch().patch_guids(BOARD_GUIDS, nullptr, false, 2, true, images_)) << int(kind);
        EXPECT_EQ(file_.data(), bytes) << int(kind);
    }
}

}  // namespace
