// Images from the image creator burnt by the built fwburn onto simulated
// adapters: a first install on a blank flash, then a failsafe update.
#include <gtest/gtest.h>

#include "fwgen/image/adapter_source_test.h"
#include "tests/support/sim_dir.h"

namespace {

class BurnCreatedImage : public SimDirTest {
protected:
    // Builds the image and saves it in the simulated directory; the returned path goes straight
    // into the -i argument of fwburn.
    std::string image_file(const AdapterSource& src, const std::string& name) {
        const std::vector<uint8_t> bytes = adapter_image_bytes(src, {}, sim_dir());
        write_file(file(name), bytes);
        return file(name);
    }
    // Puts -d hca in front of the given arguments, so each call addresses the adapter that vtsim
    // created under that name.
    RunResult fwburn(std::vector<std::string> args) {
        args.insert(args.begin(), {"-d", "hca"});
        return run("fwburn", args);
    }
};

TEST_F(BurnCreatedImage, InstallsOnABlankFlashThenUpdatesFailsafe) {
    vtsim({"create", "hca", "--dev-id", "25208", "--flash", "amd-4m"});
    AdapterSource src;
    // The GUID base is given only in this first burn. The update below names none, and the final
    // query still expects these GUIDs.
    const RunResult install = fwburn({"-i", image_file(src, "first.bin"), "-nofs", "-guid", "0x0002c90000001000", "-use_image_ps", "-y", "burn"});
    ASSERT_EQ(install.status, 0) << install.out;
    const RunResult verify = fwburn({"verify"});
    EXPECT_EQ(verify.status, 0) << verify.out;
    EXPECT_NE(verify.out.find("FW Image verification succeeded. Image is OK."), std::string::npos) << verify.out;

    // The first image carries 2.3.4, so the 2.9.4 in the query can only come from the second burn.
    src.minor = 9;
    const RunResult update = fwburn({"-i", image_file(src, "second.bin"), "-y", "burn"});
    ASSERT_EQ(update.status, 0) << update.out;
    EXPECT_EQ(fwburn({"verify"}).status, 0);
    const RunResult query = fwburn({"query"});
    EXPECT_EQ(query.status, 0) << query.out;
    EXPECT_NE(query.out.find("FW Version:      2.9.4\n"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("Device ID:       25208\n"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("PSID:            VT_TEST_0001\n"), std::string::npos) << query.out;
    // The adapter counts up from the -guid value: base ...1000 gives ...1000 and ...1001.
    EXPECT_NE(query.out.find("GUIDs:           0002c90000001000 0002c90000001001 "), std::string::npos) << query.out;
}

}  // namespace
