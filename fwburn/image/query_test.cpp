/*
 * Checks the text of print_query on hand-made records, with no image behind them. query_output
 * captures stdout, which is where the default message sink writes.
 */
#include "fwburn/image/query.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fwburn;

namespace {

ImageInfo failsafe_record() {
    ImageInfo info;
    info.failsafe = true;
    info.is_version = 1;
    info.fw_version[0] = 1;
    info.fw_version[1] = 2;
    info.fw_version[2] = 3;
    info.fw_version_found = true;
    info.device_id = 23108;
    info.device_id_found = true;
    info.chip_revision = 0xA0;
    // The GUIDs differ in their last digit only, so the output shows which slot was left out.
    const uint64_t guids[] = {0x0002C90100000100, 0x0002C90100000101, 0x0002C90100000102, 0x0002C90100000103};
    std::memcpy(info.guids, guids, sizeof guids);
    std::strcpy(info.vsd, "Example board VSD");
    std::strcpy(info.psid, "VT_0000000001");
    return info;
}

std::string query_output(const ImageInfo& info, int ports) {
    testing::internal::CaptureStdout();
    print_query(info, ports);
    return testing::internal::GetCapturedStdout();
}

// The GUID ending in 102 must vanish together with the Port2 heading, while the one ending in 103
// stays under Sys image.
TEST(QueryOutput, OnePortLeavesPort2Out) {
    const std::string out = query_output(failsafe_record(), 1);
    EXPECT_NE(out.find("GUID Des:        Node             Port1            Sys image\n"
                       "GUIDs:           0002c90100000100 0002c90100000101 0002c90100000103 \n"),
              std::string::npos)
        << out;
}

// Comparing the whole output proves that the version and device lines are absent, not just empty,
// and that the Board ID line still ends in a newline without a PSID.
TEST(QueryOutput, ShortImageWithoutVersionDeviceOrPsid) {
    ImageInfo info;
    info.chip_revision = 0xB1;
    info.guids[0] = 0x1;
    EXPECT_EQ(query_output(info, 2),
              "Image type:      Short\n"
              "Chip Revision:   B1\n"
              "GUID Des:        Node             Port1            Port2            Sys image\n"
              "GUIDs:           0000000000000001 0000000000000000 0000000000000000 0000000000000000 \n"
              "Board ID:        \n"
              "VSD:             \n"
              "PSID:            \n");
}

}  // namespace
