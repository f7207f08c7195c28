// The Windows build of the installation helpers under wine, in one fresh wine
// prefix for the whole program: the service installed, started by the
// system's service manager, bounced, stopped and removed, and the co-installer
// called through its export the way the device installer calls it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/sleep.h"
#include "tests/support/wine_prefix.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What a program said to the debugger channel, from wine's trace of it.
std::string debug_channel(const std::string& err) {
    std::string out;
    std::istringstream lines(err);
    const std::string mark = "OutputDebugStringA \"";
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(mark);
        if (at == std::string::npos) continue;
        const std::string quoted = line.substr(at + mark.size(), line.rfind('"') - at - mark.size());
        for (size_t i = 0; i < quoted.size(); ++i) {
            if (quoted[i] == '\\' && i + 1 < quoted.size()) {
                const char c = quoted[++i];
                out += c == 'n' ? '\n' : c;
            } else {
                out += quoted[i];
            }
        }
    }
    return out;
}

class WineTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = WinePrefix::get(FWSUITE_WIN_BUILD, FWSUITE_WIN_DIR);
        if (!w->skip_reason().empty()) GTEST_SKIP() << "Skipped: " << w->skip_reason();
    }
    // Waits (at most ten seconds) until the file has at least n lines.
    std::vector<std::string> wait_lines(const std::string& rel, size_t n) {
        for (int i = 0; i < 100 && lines_of(w->drive_c(rel)).size() < n; ++i) sleep_ms(100);
        return lines_of(w->drive_c(rel));
    }
    // Whether the probe holding `name` still runs, asked until it answers `expected` (ten seconds).
    bool probe_alive(const std::string& name, bool expected) {
        bool alive = !expected;
        for (int i = 0; i < 20 && alive != expected; ++i) {
            alive = w->wine({"C:\\svc\\probe.exe", "alive", name}).status == 0;
            if (alive != expected) sleep_ms(200);
        }
        return alive;
    }
    WinePrefix* w = nullptr;
};

TEST_F(WineTest, ServiceInstallsRunsBouncesStopsAndIsRemoved) {
    for (const char* f : {"runsvc2.exe", "probe.exe"}) w->install(f);
    write_text(w->drive_c("svc/runsvc2.ini"),
               "[Settings]\r\nCheckProcessSeconds=0\r\n"
               "[Process0]\r\nCommandLine=C:\\svc\\probe.exe run C:\\svc\\p0.txt p0\r\nPauseEnd=20\r\n"
               "[Process1]\r\nCommandLine=C:\\svc\\probe.exe run C:\\svc\\p1.txt p1\r\nPauseEnd=20\r\n");

    ASSERT_EQ(w->wine({"C:\\svc\\runsvc2.exe", "-i"}).status, 0);
    const RunResult started = w->wine({"sc", "start", "runsvc2"});
    ASSERT_EQ(started.status, 0) << started.out << started.err;
    EXPECT_EQ(wait_lines("svc/p0.txt", 1).size(), 1u);
    EXPECT_EQ(wait_lines("svc/p1.txt", 1).size(), 1u);
    EXPECT_TRUE(probe_alive("p0", true));

    ASSERT_EQ(w->wine({"C:\\svc\\runsvc2.exe", "-b", "1"}).status, 0);
    EXPECT_EQ(wait_lines("svc/p1.txt", 2).size(), 2u);
    EXPECT_EQ(lines_of(w->drive_c("svc/p0.txt")).size(), 1u);

    ASSERT_EQ(w->wine({"C:\\svc\\runsvc2.exe", "-k", "runsvc2"}).status, 0);
    EXPECT_FALSE(probe_alive("p0", false));
    EXPECT_FALSE(probe_alive("p1", false));

    ASSERT_EQ(w->wine({"C:\\svc\\runsvc2.exe", "-u"}).status, 0);
    EXPECT_NE(w->wine({"sc", "query", "runsvc2"}).status, 0);

    const auto log = lines_of(w->drive_c("svc/runsvc2.log"));
    std::string messages;
    for (const auto& line : log)
        if (line.rfind("    ", 0) == 0) messages += line.substr(4, line.find('\r') - 4) + "\n";
    size_t at = 0;
    for (const char* step : {"Service runsvc2 installed\n", "Bounced process 1\n", "Killed service runsvc2\n",
                             "Service runsvc2 removed\n"}) {
        at = messages.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << messages;
    }
}

TEST_F(WineTest, CoInstallerThroughItsExport) {
    for (const char* f : {"HcaSetup.dll", "coinst_driver.exe"}) w->install(f);
    fs::create_directories(w->drive_c("store/hca.inf_amd64_1"));
    const std::string source = "C:\\store\\hca.inf_amd64_1\\hca.sys";
    const auto call = [&](const char* function) { return w->wine({"C:\\svc\\coinst_driver.exe", "call", function, source}, true); };

    // Only the install-device request does anything.
    RunResult r = call("3");
    EXPECT_NE(r.out.find("IbCoInstaller returned 0\n"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(debug_channel(r.err), "IbCoInstaller called DI_FUNCTION =3\n");

    // No bus driver folder beside the package.
    r = call("2");
    EXPECT_NE(r.out.find("Invalid File Handle. GetLastError reports 2\nIbCoInstaller returned 2\n"), std::string::npos)
        << r.out << r.err;
    EXPECT_NE(debug_channel(r.err).find("[HcaSetup] path C:\\store\\hca.inf_amd64_1\n"), std::string::npos);

    // With the bus driver's folder the real path goes on to the driver list;
    // where the system's device installer stops, its error comes back.
    fs::create_directories(w->drive_c("store/ib_bus.inf_amd64_9"));
    write_text(w->drive_c("store/ib_bus.inf_amd64_9/ib_bus.inf"),
               "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=System\r\n"
               "ClassGuid={4D36E97D-E325-11CE-BFC1-08002BE10318}\r\nProvider=%Vendor%\r\n"
               "[Manufacturer]\r\n%Vendor%=Models,NTamd64\r\n"
               "[Models.NTamd64]\r\n%Fabric%=FabricInstall,{94f41ced-78eb-407c-b5df-958040af0fd8}\r\n"
               "[FabricInstall]\r\n[FabricInstall.Services]\r\nAddService=,2\r\n"
               "[Strings]\r\nVendor=\"Vantrel\"\r\nFabric=\"Vantrel InfiniBand Fabric\"\r\n");
    r = call("2");
    const std::string debug = debug_channel(r.err);
    EXPECT_NE(r.out.find("The first file found is ib_bus.inf_amd64_9\n"), std::string::npos) << r.out;
    const size_t ret_at = r.out.find("IbCoInstaller returned ");
    ASSERT_NE(ret_at, std::string::npos) << r.out << r.err;
    const unsigned long code = std::stoul(r.out.substr(ret_at + 23));
    if (code == 0) {
        EXPECT_NE(debug.find("[HcaSetup]Found our driver!\n"), std::string::npos) << debug;
    } else {
        // The last message names the step that failed; the ones with a code carry the returned one.
        const size_t last = debug.rfind("[HcaSetup]");
        ASSERT_NE(last, std::string::npos) << debug;
        const std::string failure = debug.substr(last);
        EXPECT_NE(failure.find("failed"), std::string::npos) << debug;
        if (failure.find("Error ") != std::string::npos) {
            EXPECT_NE(failure.find("Error " + std::to_string(static_cast<int>(code)) + "\n"), std::string::npos)
                << debug;
        }
        std::cout << "[ NOTE     ] the device installer stopped the co-installer at: " << failure
                  << "             returned " << code << "\n";
    }

    // A second adapter's installation finds the root that is there.
    const RunResult reg = w->wine({"C:\\svc\\coinst_driver.exe", "register"});
    ASSERT_EQ(reg.status, 0) << reg.out << reg.err;
    r = call("2");
    EXPECT_NE(r.out.find("IbCoInstaller returned 0\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(debug_channel(r.err).find("[HcaSetup]IB Fabric Root device already exists.\n"), std::string::npos);
}

}  // namespace
