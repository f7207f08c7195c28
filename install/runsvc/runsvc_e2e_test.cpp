// runsvc on Linux, end to end: the program installed, started, bounced,
// killed and removed through its own switches, supervising real programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/sleep.h"
#include "install/runsvc/posix_platform.h"
#include "tests/support/sim_dir.h"

namespace {

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool alive(const std::string& pid) { return ::kill(std::stoi(pid), 0) == 0; }

class RunsvcProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(bin_path("runsvc"), program());
        name = "e2e-" + std::to_string(getpid());
        options.env = {"RUNSVC_CONTROL_DIR=" + dir.file("control")};
    }
    void TearDown() override { run({"-k", name}); }

    std::string program() const { return dir.file("runsvc"); }
    RunResult run(const std::vector<std::string>& args) { return run_program(program(), args, options); }
    // Waits (at most ten seconds) until the file has at least n lines.
    std::vector<std::string> wait_lines(const std::string& file, size_t n) {
        for (int i = 0; i < 500 && lines_of(dir.file(file)).size() < n; ++i) sleep_ms(20);
        return lines_of(dir.file(file));
    }

    TempDir dir;
    std::string name;
    RunOptions options;
};

TEST_F(RunsvcProgramTest, SupervisesTheProgramsOfItsIni) {
    // Each program writes its process id to its own file: slot 0 keeps running,
    // slot 1 ends at once and may restart, slot 2 ends at once and may not.
    const auto sh = [&](const std::string& file, const std::string& then) {
        return "/bin/sh -c \"echo $$ >> " + dir.file(file) + then + "\"";
    };
    write_text(dir.file("runsvc.ini"), "[Settings]\nServiceName=" + name +
                                           "\nCheckProcessSeconds=1\n"
                                           "[Process0]\nCommandLine=" + sh("p0", "; exec sleep 600") +
                                           "\nPauseStart=10\nPauseEnd=10\n"
                                           "[Process1]\nCommandLine=" + sh("p1", "") +
                                           "\nRestart=yes\nPauseStart=10\n"
                                           "[Process2]\nCommandLine=" + sh("p2", "") +
                                           "\nRestart=No\nPauseStart=10\n");
    ASSERT_EQ(run({"-i"}).status, 0);
    ASSERT_EQ(run({"-r", name}).status, 0);

    // Restarted after a monitor interval; the other ended program stays ended.
    EXPECT_GE(wait_lines("p1", 2).size(), 2u);
    EXPECT_EQ(lines_of(dir.file("p2")).size(), 1u);

    const auto first = wait_lines("p0", 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(run({"-b", "0"}).status, 0);
    const auto bounced = wait_lines("p0", 2);
    ASSERT_EQ(bounced.size(), 2u);
    EXPECT_FALSE(alive(bounced[0]));
    EXPECT_TRUE(alive(bounced[1]));

    ASSERT_EQ(run({"-k", name}).status, 0);
    EXPECT_FALSE(alive(bounced[1]));
    EXPECT_EQ(lines_of(dir.file("p0")).size(), 2u);
    // Stopped: a second stop finds no service to talk to.
    EXPECT_EQ(run({"-k", name}).status, 1);

    ASSERT_EQ(run({"-u"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("control/" + name + ".service")));

    const auto log_bytes = read_file(dir.file("runsvc.log"));
    const std::string log(log_bytes.begin(), log_bytes.end());
    EXPECT_TRUE(std::regex_match(log, std::regex(R"((\d\d/\d\d/\d{4}, \d\d:\d\d:\d\d\n    [^\n]*\n)+)"))) << log;
    size_t at = 0;
    for (const std::string& step :
         {"Service " + name + " installed", "Ran service " + name, std::string("Restarted process 1"),
          std::string("Bounced process 0"), "Killed service " + name, "Service " + name + " removed"}) {
        at = log.find("\n    " + step + "\n", at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << log;
    }
    EXPECT_EQ(log.find("Restarted process 2"), std::string::npos);
}

TEST_F(RunsvcProgramTest, AProgramThatCannotStartIsLoggedWithItsError) {
    write_text(dir.file("runsvc.ini"), "[Settings]\nServiceName=" + name +
                                           "\nCheckProcessSeconds=0\n[Process3]\nCommandLine=" +
                                           dir.file("missing") + " -x\n");
    ASSERT_EQ(run({"-i"}).status, 0);
    ASSERT_EQ(run({"-r", name}).status, 0);
    ASSERT_EQ(run({"-k", name}).status, 0);
    ASSERT_EQ(run({"-u"}).status, 0);
    const auto log = read_file(dir.file("runsvc.log"));
    EXPECT_NE(std::string(log.begin(), log.end())
                  .find("    Failed to start program '" + dir.file("missing") + " -x', error code = 2\n"),
              std::string::npos);
}

TEST_F(RunsvcProgramTest, AServiceThatCannotTakeItsControlsSaysWhyAndFails) {
    write_text(dir.file("runsvc.ini"), "[Settings]\nServiceName=" + name + "\nCheckProcessSeconds=0\n");
    RunOptions bounded = options;
    bounded.timeout_seconds = 60;

    // A control directory others may enter is refused.
    ASSERT_EQ(mkdir(dir.file("control").c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.file("control").c_str(), 0755), 0);
    RunResult r = run_program(program(), {}, bounded);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "runsvc: service " + name + " cannot run: the control directory " + dir.file("control") +
                         " is open to other users (mode 0755); it must be private (0700)\n");
    // The switches that need the directory say so too.
    r = run_program(program(), {"-i"}, bounded);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is open to other users (mode 0755)"), std::string::npos) << r.err;

    // A second instance of a running service.
    ASSERT_EQ(chmod(dir.file("control").c_str(), 0700), 0);
    ASSERT_EQ(run({"-i"}).status, 0);
    ASSERT_EQ(run({"-r", name}).status, 0);
    r = run_program(program(), {}, bounded);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "runsvc: service " + name + " cannot run: another instance already runs it (" +
                         dir.file("control/" + name + ".sock") + " answers)\n");
    // The first instance still serves its controls.
    EXPECT_EQ(run({"-k", name}).status, 0);
}

TEST_F(RunsvcProgramTest, ProgramsThatMayNotRestartAreReapedWhenTheyEnd) {
    // The monitor is off, so nothing but the reaping lets the ended programs go.
    std::string ini = "[Settings]\nServiceName=" + name + "\nCheckProcessSeconds=0\n";
    for (int n = 0; n < 5; ++n)
        ini += "[Process" + std::to_string(n) + "]\nCommandLine=/bin/sh -c \"echo $$ >> " + dir.file("pids") +
               "\"\nRestart=No\nPauseStart=0\n";
    write_text(dir.file("runsvc.ini"), ini);
    ASSERT_EQ(run({"-i"}).status, 0);
    ASSERT_EQ(run({"-r", name}).status, 0);
    const auto pids = wait_lines("pids", 5);
    ASSERT_EQ(pids.size(), 5u);
    // A zombie still answers signal 0; a reaped program is gone.
    const auto gone = [](const std::string& pid) { return ::kill(std::stoi(pid), 0) != 0 && errno == ESRCH; };
    for (int i = 0; i < 500; ++i) {
        if (std::all_of(pids.begin(), pids.end(), gone)) break;
        sleep_ms(20);
    }
    for (const auto& pid : pids) EXPECT_TRUE(gone(pid)) << pid;
}

TEST_F(RunsvcProgramTest, AClientThatSendsNothingDoesNotHoldOffTheStop) {
    write_text(dir.file("runsvc.ini"), "[Settings]\nServiceName=" + name + "\nCheckProcessSeconds=0\n");
    ASSERT_EQ(run({"-i"}).status, 0);
    ASSERT_EQ(run({"-r", name}).status, 0);
    const int mute = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = dir.file("control/" + name + ".sock");
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    ASSERT_EQ(connect(mute, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Held off for as long as the client waits for an answer, the stop fails;
    // the bound on it is far beyond what the service may take.
    RunOptions bounded = options;
    bounded.timeout_seconds = 45;
    EXPECT_EQ(run_program(program(), {"-k", name}, bounded).status, 0);
    ::close(mute);
}

TEST(CommandLine, SplitsAsWindowsDoes) {
    EXPECT_EQ(split_command_line("a  \"b c\" d\\\"e \"\" f\\g"),
              (std::vector<std::string>{"a", "b c", "d\"e", "", "f\\g"}));
}

}  // namespace
