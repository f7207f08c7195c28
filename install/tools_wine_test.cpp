// The console tools' Windows build under wine, sharing simulated devices with
// the Linux build through the drive that maps the host's root.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "common/last_error.h"
#include "tests/support/hca_image.h"
#include "tests/support/hca_img_file.h"
#include "tests/support/wine_prefix.h"
#include "tests/support/switch_image_builder.h"

// Runs the Windows tools under wine and the Linux tools natively on one temporary directory of
// simulated devices, and checks that what one build writes the other reads back. Both fixture
// helpers hand that directory to the tool in VTCR_SIM_DIR, the Windows one as a path on drive Z:.
// Tests create their devices with vtsim before another tool opens them, burn from the Windows side
// and query from the Linux side. The remote test also needs a fabric simulator running, whose
// constructor waits for the port to be printed before the burner is started.
extern char** environ;

namespace {

// The Linux fabric simulator as a program of its own, serving until the
// object ends; port() is 0 when it did not come up.
class LinuxKorvasim {
public:
    // The port is learned from the child's standard output, which is redirected into a pipe and
    // read until a line matches. If the pipe cannot be made, the members keep their defaults and
    // port() stays 0.
    LinuxKorvasim(const std::string& sim_dir, const std::vector<std::string>& devices) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{bin_path("korvasim"), "--port", "0"};
        args.insert(args.end(), devices.begin(), devices.end());
        // The pointers lead into the strings of args, so args must not grow or change from here
        // until the spawn.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text{"VTCR_SIM_DIR=" + sim_dir};
        // An inherited VTCR_SIM_DIR is dropped, because with two entries of one name it would be
        // up to the child which one counts.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("VTCR_SIM_DIR=", 0) != 0) env_text.push_back(*e);
        std::vector<char*> env;
        for (std::string& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        // posix_spawn returns its error instead of setting errno and may leave the pid unspecified
        // on failure, so it is set back to -1 for the destructor.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its write end before reading. Otherwise fgets would never see
        // the end of the output if the child died early, and the constructor would hang.
        close(out[1]);
        from_ = fdopen(out[0], "r");
        char line[128] = {};
        // The table of served devices comes first; the port line says it is ready.
        while (pid_ > 0 && from_ && port_ == 0 && fgets(line, sizeof line, from_))
            sscanf(line, "korvasim: listening on port %u", &port_);
    }
    // The child is reaped before the stream is closed, so it can still write while it shuts down
    // and leaves no zombie behind.
    ~LinuxKorvasim() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (from_) fclose(from_);
    }
    unsigned port() const { return port_; }

private:
    // Stays -1 without a child. The destructor tests for a positive pid because kill(-1, ...)
    // would signal every process the user may signal.
    pid_t pid_ = -1;
    FILE* from_ = nullptr;
    unsigned port_ = 0;
};

class ToolsWineTest : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so a test can rely on a usable prefix in
    // w.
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
    // Changes the separators alone; callers put the drive in front. With /tmp/a/fw.bin the result
    // is \tmp\a\fw.bin, used as Z:\tmp\a\fw.bin.
    static std::string windows_path(std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    WinePrefix* w = nullptr;
    // GoogleTest builds a new fixture object for each test, so one test's devices do not show up
    // in the next.
    TempDir sims;
};

TEST_F(ToolsWineTest, WindowsAndLinuxToolsShareSimulatedDevices) {
    ASSERT_EQ(linux_tool("vtsim", {"create", "hca0", "--dev-id", "23108"}).status, 0);
    ASSERT_EQ(win("vtsim", {"create", "sw0", "--dev-id", "47396"}).status, 0);

    // One device comes from each build, and both builds must print exactly this text, including
    // the order of the two lines.
    const std::string listing = "Found 2 devices:\n  /dev/vdt/hca0 (simulated)\n  /dev/vdt/sw0 (simulated)\n";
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
    // The device ID equals the one the adapter was created with, and version 1.2.3 is what the
    // query has to show at the end.
    recipe.info = {info_format(), info_fw_version(1, 2, 3), info_device_id(23108), info_psid("VT_0000000001")};
    write_file(sims.file("fw.bin"), build_hca_image(recipe).bytes);

    const RunResult burn = win("fwburn", {"-d", "hca", "-i", "Z:" + windows_path(sims.file("fw.bin")), "-nofs",
                                          "-use_image_ps", "-guid", "0x0002c90000002000", "-y", "burn"});
    ASSERT_EQ(burn.status, 0) << burn.out << burn.err;
    EXPECT_NE(burn.out.find("100%"), std::string::npos) << burn.out;

    const RunResult query = linux_tool("fwburn", {"-d", "hca", "query"});
    ASSERT_EQ(query.status, 0) << query.out;
    EXPECT_NE(query.out.find("FW Version:      1.2.3\n"), std::string::npos) << query.out;
    // A single base GUID was given to the burner, and four consecutive ones are expected from it,
    // 2000 to 2003 in the last digits. The blank before the line end is part of the match.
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
    // Set here in the image and looked for in the final query, so the value has to pass through
    // the text image, the Windows burn and the Linux read.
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

// The Windows remote burner over Winsock, through the Linux fabric simulator on
// the loopback address, onto two adapters that the Linux burner then queries.
TEST_F(ToolsWineTest, WindowsRemoteBurnerBurnsThroughTheLinuxFabricSimulator) {
    // The bases lie 0x100 apart while each adapter takes four GUIDs, ending in 10000 to 10003 and
    // 10100 to 10103, so the two sets cannot overlap.
    const uint64_t guids[] = {0x0002c90000010000, 0x0002c90000010100};
    for (int i = 0; i < 2; ++i) {
        const std::string name = "hca" + std::to_string(i);
        ASSERT_EQ(linux_tool("vtsim", {"create", name, "--dev-id", "23108", "--flash", "amd-4m"}).status, 0);
        HcaImageRecipe own;
        // Each adapter is loaded with its own GUIDs before the simulator starts, because the
        // burner picks its targets by GUID.
        own.guids = {guids[i], guids[i] + 1, guids[i] + 2, guids[i] + 3};
        write_file(sims.file(name + ".bin"), build_hca_image(own).bytes);
        ASSERT_EQ(linux_tool("vtsim", {"load", name, sims.file(name + ".bin")}).status, 0);
    }
    HcaImageRecipe recipe;
    // No GUIDs are set in this recipe. The queries at the end expect the new version together with
    // each adapter's earlier GUID, which shows that the burn kept it.
    recipe.info = {info_format(), info_fw_version(2, 5, 0), info_device_id(23108), info_psid("VT_0000000001")};
    ASSERT_TRUE(write_hca_img(sims.file("new.img"), build_hca_image(recipe)));

    const LinuxKorvasim korva(sims.path(), {"hca0", "hca1"});
    ASSERT_NE(korva.port(), 0u);
    const RunResult burn = win("netburn", {"-f", "Z:" + windows_path(sims.file("new.img")), "-s",
                                           "IB:127.0.0.1:" + std::to_string(korva.port()), "-g",
                                           format_text("0x%016llx,0x%016llx", (unsigned long long)guids[0],
                                                       (unsigned long long)guids[1])});
    ASSERT_EQ(burn.status, 0) << burn.out << burn.err;
    EXPECT_NE(burn.out.find("-I- Burning new FW to 2 device(s).\n"), std::string::npos) << burn.out;
    EXPECT_NE(burn.out.find("-I- BURN SUCCEEDED\n"), std::string::npos) << burn.out;

    // A refusal reaches the user with the Winsock error number.
    const RunResult refused =
        win("netburn", {"-f", "Z:" + windows_path(sims.file("new.img")), "-s", "IB:127.0.0.1:1", "-g", "0x10"});
    EXPECT_EQ(refused.status, 1);
    // 10061 is WSAECONNREFUSED. The check counts on nothing listening on port 1 of the loopback
    // address.
    EXPECT_NE(refused.out.find("Failed connecting to 127.0.0.1:1 . Win socket error 10061\n"), std::string::npos)
        << refused.out;

    for (int i = 0; i < 2; ++i) {
        const RunResult query = linux_tool("fwburn", {"-d", "hca" + std::to_string(i), "query"});
        ASSERT_EQ(query.status, 0) << query.out;
        EXPECT_NE(query.out.find("FW Version:      2.5.0\n"), std::string::npos) << query.out;
        // The pattern stops after one GUID, so just the first of each adapter's four is compared.
        EXPECT_NE(query.out.find(format_text("GUIDs:           %016llx", (unsigned long long)guids[i])),
                  std::string::npos)
            << query.out;
    }
}

}  // namespace
