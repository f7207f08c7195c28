// The console tools' Windows build under wine, sharing simulated devices with
// the Linux build through the drive that maps the host's root.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/hca_image.h"
#include "tests/support/wine_prefix.h"
#include "tools/switch_image_builder.h"

namespace {

class ToolsWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = WinePrefix::get(FWSUITE_WIN_BUILD, FWSUITE_WIN_DIR);
        if (!w->skip_reason().empty()) GTEST_SKIP() << "Skipped: " << w->skip_reason();
    }
    // Runs a Windows tool of the build on the devices of `sims`.
    RunResult win(const std::string& tool, std::vector<std::string> args) {
        args.insert(args.begin(), std::string(FWSUITE_WIN_DIR) + "/" + tool + ".exe");
        return w->wine(args, false, {"VTCR_SIM_DIR=Z:" + windows_path(sims.path())});
    }
    RunResult linux_tool(const std::string& tool, const std::vector<std::string>& args) {
        RunOptions options;
        options.env = {"VTCR_SIM_DIR=" + sims.path()};
        return run_program(bin_path(tool), args, options);
    }
    static std::string windows_path(std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    WinePrefix* w = nullptr;
    TempDir sims;
};

TEST_F(ToolsWineTest, WindowsAndLinuxToolsShareSimulatedDevices) {
    ASSERT_EQ(linux_tool("vtsim", {"create", "hca0", "--dev-id", "23108"}).status, 0);
    ASSERT_EQ(win("vtsim", {"create", "sw0", "--dev-id", "47396"}).status, 0);

    const std::string listing = "Found 2 devices:\n  /dev/vdt/hca0\n  /dev/vdt/sw0\n";
    RunResult r = win("vdt", {"status"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, listing);
    EXPECT_EQ(linux_tool("vdt", {"status"}).out, listing);

    // A word written on one side is read on the other.
    ASSERT_EQ(win("vwrite", {"/dev/vdt/hca0", "0x1000", "0x12345678"}).status, 0);
    EXPECT_EQ(linux_tool("vread", {"/dev/vdt/hca0", "0x1000"}).out, "Read 0x00001000:0x12345678\n");
}

// A Windows burn onto an adapter made by the Linux simulator tool, read back by
// the Linux burner.
TEST_F(ToolsWineTest, WindowsBurnerBurnsWhatLinuxQueries) {
    ASSERT_EQ(linux_tool("vtsim", {"create", "hca", "--dev-id", "23108", "--flash", "amd-4m"}).status, 0);
    HcaImageRecipe recipe;
    recipe.info = {info_format(), info_fw_version(1, 2, 3), info_device_id(23108), info_psid("VT_0000000001")};
    write_file(sims.file("fw.bin"), build_hca_image(recipe).bytes);

    const RunResult burn = win("fwburn", {"-d", "hca", "-i", "Z:" + windows_path(sims.file("fw.bin")), "-nofs",
                                          "-use_image_ps", "-guid", "0x0002c90000002000", "-y", "burn"});
    ASSERT_EQ(burn.status, 0) << burn.out << burn.err;
    EXPECT_NE(burn.out.find("100%"), std::string::npos) << burn.out;

    const RunResult query = linux_tool("fwburn", {"-d", "hca", "query"});
    ASSERT_EQ(query.status, 0) << query.out;
    EXPECT_NE(query.out.find("FW Version:      1.2.3\n"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("GUIDs:           0002c90000002000 0002c90000002001 0002c90000002002 0002c90000002003 \n"),
              std::string::npos)
        << query.out;
}

// The same for a switch's EEPROMs.
TEST_F(ToolsWineTest, WindowsEepromBurnerBurnsWhatLinuxQueries) {
    ASSERT_EQ(linux_tool("vtsim", {"create", "sw", "--dev-id", "47396", "--eeproms",
                                   "0x50:32K,0x51:32K,0x52:32K,0x53:32K", "--fx3", "0x50,0x52"})
                  .status,
              0);
    SwitchImageRecipe recipe;
    recipe.psid = "VT_SW_WIN";
    write_text(sims.file("sw.img"), switch_image_text(build_switch_image(recipe), true));

    const RunResult burn =
        win("eeburn", {"-d", "sw", "-i", "Z:" + windows_path(sims.file("sw.img")), "-nofs", "-y", "burn"});
    ASSERT_EQ(burn.status, 0) << burn.out << burn.err;
    EXPECT_NE(burn.out.find("- Verifying primary image    -  OK \n"), std::string::npos) << burn.out;

    const RunResult query = linux_tool("eeburn", {"-d", "sw", "query"});
    ASSERT_EQ(query.status, 0) << query.out;
    EXPECT_NE(query.out.find("  PSID                   VT_SW_WIN\n"), std::string::npos) << query.out;
}

}  // namespace
