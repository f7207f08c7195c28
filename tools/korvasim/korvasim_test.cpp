/*
 * Checks the argument parser by direct calls and the korvasim program as a child process on
 * simulated devices. The parser test compares the fields of the setup and the exact messages. The
 * program tests create devices with vtsim, run the binary and compare its output and exit status
 * literally, so a changed text has to be changed here too. The last test keeps a server running,
 * learns its port through a pipe, reaches it with the burner's own remote interface and ends it
 * with a signal.
 */
#include "tools/korvasim/korvasim.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/korva_test_support.h"
#include "netburn/rom_interface.h"
#include "tests/support/hca_image.h"
#include "tests/support/sim_dir.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the server
// runs in the test's environment, where it looks up VTCR_SIM_DIR.
extern char** environ;

namespace {

TEST(KorvasimArgs, DevicesAndOptions) {
    KorvasimSetup setup;
    LastError err;
    // Options and devices may be mixed in any order. The first device has all the parts of a
    // description, the second only a name.
    ASSERT_TRUE(parse_korvasim_args({"--port", "0", "--listen", "0.0.0.0", "--multi-max", "4", "--split", "--unreachable", "b:3",
                                     "a,node=0x10,port=0x11,sys=0x13,bsn=VT1,vsd=text, with comma", "b"},
                                    setup, err))
        << err.err();
    ASSERT_EQ(setup.devices.size(), 2u);
    const ServedDevice& a = setup.devices[0];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.node_guid, 0x10u);
    // Parsing fills given_ports only; port_guids is left to complete_served_device, which knows
    // how many ports the device has.
    EXPECT_EQ(a.given_ports, std::vector<uint64_t>{0x11});
    EXPECT_EQ(a.sys_guid, 0x13u);
    EXPECT_EQ(a.bsn, "VT1");
    // The comma stays because vsd= takes the rest of the description.
    EXPECT_EQ(a.vsd, "text, with comma");
    EXPECT_EQ(setup.options.address, "0.0.0.0");
    EXPECT_EQ(setup.options.multi_max, 4u);
    EXPECT_TRUE(setup.options.split);
    EXPECT_EQ(setup.options.unreachable_after.at("b"), 3u);

    // The last two cases differ only in whether a value follows: an unknown option is reported as
    // unknown even when it is the last argument, not as one that lacks a value.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{}, "no devices given"},
        {{"a", "--port"}, "option --port needs a value"},
        {{"a", "--listen"}, "option --listen needs a value"},
        {{"a", "--port", "x"}, "bad number for --port: x"},
        {{"a,node=zz"}, "bad GUID in \"a,node=zz\""},
        {{"a,colour=red"}, "bad device description \"a,colour=red\""},
        {{"a", "--frobnicate", "1"}, "unknown option --frobnicate"},
        {{"a", "--frobnicate"}, "unknown option --frobnicate"},
    };
    // All cases share one LastError, so each failure must replace the text of the one before.
    for (const auto& c : bad) {
        KorvasimSetup s;
        EXPECT_FALSE(parse_korvasim_args(c.args, s, err));
        EXPECT_STREQ(err.err(), c.message);
    }
}

// Adds nothing to SimDirTest; it gives the program tests a suite name of their own.
class KorvasimProgram : public SimDirTest {};

// Errors go to standard error and name what is missing and how to give it;
// the version goes to standard output.
TEST_F(KorvasimProgram, ErrorsSayWhatIsMissingOnStandardError) {
    // Neither device gets firmware loaded, so whatever GUID the command line leaves out cannot be
    // read and the start fails.
    vtsim({"create", "sw0", "--dev-id", "47396"});
    vtsim({"create", "hca0", "--dev-id", "23108"});
    // The switch is never asked for a port GUID, since its port takes the node GUID. The adapter
    // has two ports and is given one, so "port GUID" is listed once. The last case fails on its
    // arguments, before a device matters.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"sw0"}, "korvasim: device sw0: no node GUID, system image GUID given and none readable from its firmware "
                  "(Bad PLL checksum: Expected: ab, Actual: f0); give them as sw0,node=GUID,sys=GUID\n"},
        {{"sw0,node=0x10"}, "korvasim: device sw0: no system image GUID given and none readable from its firmware "
                            "(Bad PLL checksum: Expected: ab, Actual: f0); give them as sw0,sys=GUID\n"},
        {{"hca0,port=0x11,sys=0x13"},
         "korvasim: device hca0: no node GUID, port GUID given and none readable from its firmware (Failed to read "
         "GUIDs - Insane GUID pointer (ffffffff). Probably image is corrupted); give them as "
         "hca0,node=GUID,port=GUID\n"},
        {{"--port", "x", "hca0"}, "korvasim: bad number for --port: x\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = run("korvasim", c.args);
        EXPECT_EQ(r.status, 1);
        // A start that fails prints no table and no port line.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    const RunResult version = run("korvasim", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("korvasim (fwsuite) ") + FWSUITE_VERSION + "\n");
}

// The real program: it tells its port, serves clients and ends on SIGTERM.
// A device gone while it serves is the client's failure; the server's own
// output stays its one line.
TEST_F(KorvasimProgram, ListensServesAndStopsOnSigterm) {
    vtsim({"create", "hca0", "--dev-id", "23108", "--flash", "amd-4m"});
    write_file(file("fw.bin"), build_hca_image().bytes);
    // With an image on the flash the device's name alone is enough: the GUIDs come from the
    // firmware.
    vtsim({"load", "hca0", file("fw.bin")});

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its standard output into the pipe; it closes the read end, which belongs to
    // the test.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string path = bin_path("korvasim");
    // posix_spawn wants pointers to non-const characters and a null pointer at the end. Without
    // --port the server picks a free one, so tests running side by side don't collide.
    std::vector<char*> argv{const_cast<char*>(path.c_str()), const_cast<char*>("hca0"), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ), 0);
    // The test must give up its own write end, or the read to the end of the pipe below would wait
    // forever.
    close(out[1]);
    // The stream takes over the descriptor, so the fclose at the end closes it.
    FILE* from = fdopen(out[0], "r");
    // First what it serves, with the GUIDs that reach each device, then its port.
    char line[128] = {};
    std::string table;
    // Two lines: the header and the one device.
    for (int row = 0; row < 2; ++row) {
        ASSERT_NE(fgets(line, sizeof line, from), nullptr);
        table += line;
    }
    EXPECT_EQ(table,
              "DEVICE  KIND           NODE GUID           SYSTEM IMAGE GUID   PORT GUIDS\n"
              "hca0    23108 adapter  0x0002c90100000100  0x0002c90100000103  0x0002c90100000101 0x0002c90100000102\n");
    // This read blocks until the server announces its port, which spares the test a sleep before
    // it connects.
    ASSERT_NE(fgets(line, sizeof line, from), nullptr);
    unsigned port = 0;
    ASSERT_EQ(sscanf(line, "korvasim: listening on port %u", &port), 1) << line;

    // The second client shows that the server goes on after the first one has gone.
    for (int client = 0; client < 2; ++client) {
        RemoteFlashInterface rom(5);
        rom.Init("IB:localhost:" + std::to_string(port));
        EXPECT_EQ(rom.TableGuids(), GuidSet{0x0002C90100000100});
    }
    vtsim({"remove", "hca0"});
    {
        RemoteFlashInterface rom(5);
        DeviceMap linear;
        rom.SetAddressConvertor(&linear);
        rom.SetActiveDevices({0x0002C90100000100});
        rom.Init("IB:localhost:" + std::to_string(port));
        // The failure is printed by the client code in this process; the server's output goes
        // through the pipe and is checked separately.
        testing::internal::CaptureStdout();
        EXPECT_EQ(raised([&] { rom.Read(0, 4); }), "No more accessible devices");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\r-E- BURN FAILED:0x0002c90100000100:device hca0: No such file or directory\n");
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // A process killed by the signal would not count as exited, so this proves that the server
    // handled SIGTERM and returned 0 itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string rest;
    // The server has ended, so the pipe reaches its end; anything left in it would be output
    // beyond the table and the port line.
    for (int c; (c = fgetc(from)) != EOF;) rest += char(c);
    EXPECT_EQ(rest, "");
    fclose(from);
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace
