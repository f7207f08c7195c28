#include "fwgen/image/timage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "common/be_words.h"
#include "fwburn/image_layout.h"
#include "fwburn/memory_source_test.h"
#include "fwburn/settings.h"
#include "fwburn/verify.h"
#include "fwgen/image/adapter_source_test.h"
#include "hcaimage/hca_layout.h"

namespace {

bool verifies(const std::vector<uint8_t>& bytes, uint32_t sector, std::string& out) {
    MemorySource src(bytes, sector);
    VerifyResult result;
    LastError err;
    testing::internal::CaptureStdout();
    const bool ok = verify_image(src, result, err);
    out = testing::internal::GetCapturedStdout() + err.err_text();
    return ok;
}

// Failsafe and short, on every adapter of the older generations: the burner's
// verify walk passes and its query reads back what the parameters gave.
class EachAdapter : public AdapterImageTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EachAdapter, ImageVerifiesAndQueriesAsTheParametersSay) {
    for (bool failsafe : {true, false}) {
        SCOPED_TRACE(failsafe ? "failsafe" : "short");
        AdapterSource src;
        src.device = GetParam();
        TImageOptions options;
        options.failsafe = failsafe;
        ASSERT_TRUE(build(src, options)) << error();
        const std::vector<uint8_t> bytes = image_->flash_image();
        std::string walk;
        EXPECT_TRUE(verifies(bytes, 0x10000, walk)) << walk;

        MemorySource source(bytes, 0x10000);
        ImageInfo info;
        LastError err;
        QuietScope quiet;
        ASSERT_TRUE(read_image_record(source, info, err)) << err.err();
        EXPECT_EQ(info.failsafe, failsafe);
        EXPECT_TRUE(info.fw_version_found);
        EXPECT_EQ(std::vector<uint16_t>(info.fw_version, info.fw_version + 3), (std::vector<uint16_t>{2, 3, 4}));
        EXPECT_TRUE(info.device_id_found);
        EXPECT_EQ(info.device_id, GetParam());
        EXPECT_EQ(info.chip_revision, 0xA1);
        ASSERT_EQ(info.guid_count, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(info.guids[i], 0x0002c90100000000ull + 0x10000 + i) << i;
        EXPECT_STREQ(info.psid, "VT_TEST_0001");
        EXPECT_STREQ(info.vsd, failsafe ? "Test board" : "") << "a short image has no pointer sector";
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, EachAdapter, ::testing::Values(23108u, 25208u, 25218u, 24204u, 25204u));

}  // namespace
