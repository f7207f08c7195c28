#include "tools/korvasim/korva_server.h"

#include <gtest/gtest.h>

#include "tests/support/sim_dir.h"

namespace {

const std::string ADAPTER = "0x0002c90000001000", SWITCH = "0x0002c90000002000";

class KorvaServerAnswers : public SimDirTest {
protected:
    void SetUp() override {
        SimDirTest::SetUp();
        vtsim({"create", "hca", "--dev-id", "23108", "--flash", "amd-1m"});
        vtsim({"create", "sw", "--dev-id", "47396"});
    }
    ServedDevice served(const std::string& text) {
        ServedDevice d;
        LastError err;
        EXPECT_TRUE(parse_served_device(text, d, err) && complete_served_device(d, err)) << err.err();
        return d;
    }
};

// Ranges a client names are checked before anything is sized or reached by
// them: a length past the memory once made the server allocate it whole.
TEST_F(KorvaServerAnswers, RangesOutsideTheMemoryAreRefused) {
    KorvaServer server({served("hca,node=" + ADAPTER + ",port=0x11,port=0x12,sys=0x13,bsn=A,vsd=V"),
                        served("sw,node=" + SWITCH + ",sys=0x23,bsn=B,vsd=W")},
                       ServerOptions{});
    const struct {
        std::string request, answer;
    } cases[] = {
        {"vsFlashReadMulti 1 " + ADAPTER + " 0x0 4 0xffffc", "{0xffffffff}"},
        {"vsFlashReadMulti 1 " + ADAPTER + " 0x0 8 0xffffc",
         "{TARGET_ERROR 7 {No memory for 0x8 bytes at offset 0xffffc}}"},
        {"vsFlashReadMulti 1 " + ADAPTER + " 0x0 4000000000 0x0",
         "{TARGET_ERROR 7 {No memory for 0xee6b2800 bytes at offset 0x0}}"},
        {"vsFlashReadMulti 1 " + ADAPTER + " 0x0 4294967295 0x0",
         "ERROR 2 {Malformed request: vsFlashReadMulti 1 " + ADAPTER + " 0x0 4294967295 0x0}"},
        {"vsI2cReadMulti 1 " + SWITCH + " 0x50 4 0xfffc", "{0xffffffff}"},
        {"vsI2cReadMulti 1 " + SWITCH + " 0x50 4000000000 0x0",
         "{TARGET_ERROR 7 {No memory for 0xee6b2800 bytes at offset 0x0}}"},
        {"vsI2cWriteMulti 1 " + SWITCH + " 0x50 4 0xfffe 0x1020304",
         "{TARGET_ERROR 7 {No memory for 0x4 bytes at offset 0xfffe}}"},
        {"vsI2cReadMulti 1 " + SWITCH + " 0xd0 4 0x0", "{TARGET_ERROR 3 {No memory at device address 0xd0}}"},
    };
    for (const auto& c : cases) EXPECT_EQ(server.answer(c.request), c.answer) << c.request;
}

}  // namespace
