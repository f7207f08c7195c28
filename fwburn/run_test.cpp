// The built fwburn as a user runs it: switches, commands, input checks and
// exit statuses; with simulated devices, the semaphore and the clean-up.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/sim_dir.h"

extern char** environ;

namespace {

class FwburnRun : public SimDirTest {
public:
    // Waits for the run to end and returns its output and exit status; a test that must act during
    // the run spawns the program itself.
    RunResult fwburn(const std::vector<std::string>& args, RunOptions options = {}) {
        return run("fwburn", args, std::move(options));
    }
};

// One failing command line and the exact standard output it must give. There is no status field
// because expect_failures demands 1 for each case.
struct Case {
    std::vector<std::string> args;
    std::string out;
};

// Uses EXPECT rather than ASSERT, so one wrong case does not hide the ones after it. The fixture
// is passed in because fwburn() is its member.
void expect_failures(FwburnRun& t, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const RunResult r = t.fwburn(c.args);
        std::string joined;
        // The arguments joined by spaces label a failure, since the expected text alone may not
        // tell which case it was.
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(r.out, c.out) << joined;
        EXPECT_EQ(r.status, 1) << joined;
    }
}

TEST_F(FwburnRun, HelpAndVersion) {
    // Without arguments the run prints the usage and returns 1; this output is then the reference
    // for the help switches below.
    const RunResult usage = fwburn({});
    EXPECT_EQ(usage.status, 1);
    EXPECT_NE(usage.out.find("Nimbra flash memory operations."), std::string::npos);
    EXPECT_NE(usage.out.find("./fwburn [switches...] <command> [parameters...]"), std::string::npos);
    EXPECT_EQ(usage.out.find("Command:"), std::string::npos);

    // Shortened and double-dash spellings must give the very same text and, like a run without
    // arguments, status 1.
    for (const char* help : {"-h", "-he", "-help", "--h", "--help"}) {
        const RunResult r = fwburn({help});
        EXPECT_EQ(r.out, usage.out) << help;
        EXPECT_EQ(r.status, 1) << help;
    }
    // Extended help starts with the whole short usage and adds to it, so the first part is
    // compared exactly and an example is looked for in the rest.
    for (const char* extended : {"-hh", "-hhx", "--hh"}) {
        const RunResult r = fwburn({extended});
        EXPECT_EQ(r.out.substr(0, usage.out.size()), usage.out) << extended;
        EXPECT_NE(r.out.find("./fwburn -d /dev/vdt/vt23108_pci_cr0 -i image1.bin burn\n"), std::string::npos);
        EXPECT_EQ(r.status, 1) << extended;
    }

    // The version line begins with the path the program was started by. -v is acted on before the
    // -help after it, and returns 0 where help returns 1.
    const std::string program = bin_path("fwburn");
    const RunResult v = fwburn({"-v", "-help"});
    EXPECT_EQ(v.out, program + ": 1.0.2 .\n");
    EXPECT_EQ(v.status, 0);
    const RunResult vv = fwburn({"-vv"});
    EXPECT_EQ(vv.out, program + ": 1.0.2 . SVN Revision$\n");
    EXPECT_EQ(vv.status, 0);
}

TEST_F(FwburnRun, SwitchErrors) {
    const std::string four = "Exactly four GUIDs must be specified.\n";
    // These all fail while the switches are parsed, so the device "x" need not exist.
    // 0x10000000000000000 is 2^64, one more than a 64-bit GUID can hold. In the BSN "A320107" the
    // six digits are day 32, month 01 and year 07, so the range check answers; "A0101" has only
    // four digits and fails on syntax.
    expect_failures(*this, {
        {{"-devices", "x"}, "*** ERROR *** Invalid switch \"-devices\" is specified.\n"},
        {{"-du"}, "*** ERROR *** Invalid switch \"-du\" is specified.\n"},
        {{"-"}, "*** ERROR *** Invalid switch \"-\" is specified.\n"},
        {{"-vsdx", "x"}, "*** ERROR *** Invalid switch \"-vsdx\" is specified.\n"},
        {{"-d"}, "Missed parameter after \"-device\" switch\n"},
        {{"-devi"}, "Missed parameter after \"-device\" switch\n"},
        {{"-s", "-i"}, "Missed parameter after \"-image\" switch\n"},
        {{"-vsd"}, "Missed parameter after \"-vsd\" switch\n"},
        {{"-vsd1"}, "Missed parameter after \"-vsd1\" switch\n"},
        {{"-psid"}, "Missed parameter after \"-psid\" switch\n"},
        {{"-vsd2"}, "Missed parameter after \"-vsd2\" switch\n"},
        {{"-bsn"}, "Missed parameter after \"-bsn\" switch\n"},
        {{"-guid"}, "Missed parameter after \"-guid\" switch\n"},
        {{"-guids"}, "Missed parameter after \"-guids\" switch\n"},
        {{"-guids", "1"}, four},
        {{"-guids", "1", "2", "3"}, four},
        // The command word is taken as the fourth GUID.
        {{"-guids", "1", "2", "3", "bb"}, four},
        {{"-guids", "1", "2", "3", "burn"}, "Invalid GUID syntax (burn)  \n"},
        {{"-guid", "0x12g4", "q"}, "Invalid GUID syntax (0x12g4)  \n"},
        {{"-guid", "", "q"}, "Invalid GUID syntax ()  \n"},
        {{"-guids", "1", "", "3", "4", "q"}, "Invalid GUID syntax ()  \n"},
        {{"-guid", "0x10000000000000000", "q"},
         "Invalid GUID syntax (0x10000000000000000) Numerical result out of range \n"},
        {{"-d", "x", "-bytewrite", "q"},
         "\"-bytewrite\" should be specifies before \"-device\" switch in the command line.\n"},
        {{"-bsn", "VT12345-A320107-001", "q"},
         "Valid BSN format is: VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\nDay (dd) should not exceed 31.\n"},
        {{"-bsn", "VT12345-A0101-001", "q"}, "Invalid BSN. Should be VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n"},
    });
}

TEST_F(FwburnRun, CommandWordAndInputChecks) {
    const std::string no_command = "*** ERROR *** No command given. See help for details.\n";
    // The checks run in the order command word, inputs, argument count, all before anything is
    // opened, so "x" and "y" need not exist. "bu" is accepted and reported as "burn", while "r" is
    // refused. After the command word a switch counts as an argument: "v -d" has one too many.
    expect_failures(*this, {
        {{"-s"}, no_command},
        {{"-ux", "-nofsx", "-y"}, no_command},
        {{"-clear_semaphore", "-d", "x", "query"},
         "*** ERROR *** No command is allowed when -clear_semaphore flag is given.\n"},
        {{"-clear_semaphore"}, "*** ERROR *** Command \"clear_semaphore\" requires a device to be specified.\n"},
        {{"-d", "x", "r"}, "*** ERROR *** Invalid command \"r\".\n"},
        {{"-d", "x", ""}, "*** ERROR *** Invalid command \"\".\n"},
        {{"-d", "x", "-i", "y", "verify"},
         "*** ERROR *** Command \"verify\" requires either an image file or a device to be specified, but both an "
         "image file and a device are given.\n"},
        {{"-d", "x", "bu"},
         "*** ERROR *** Command \"burn\" requires both an image file and a device to be specified, but a device is "
         "given.\n"},
        {{"-i", "y", "bb"},
         "*** ERROR *** Command \"bb\" requires both an image file and a device to be specified, but an image file "
         "is given.\n"},
        {{"q"}, "*** ERROR *** Command \"query\" requires either an image file or a device to be specified.\n"},
        {{"-i", "y", "e", "0"},
         "*** ERROR *** Command \"erase\" requires a device to be specified, but an image file is given.\n"},
        {{"-d", "x", "rw", "0", "4"}, "*** ERROR *** Command \"rw\" requires 1 arguments, but 2 arguments were given\n"},
        {{"-i", "y", "rb", "0", "4", "f", "g"},
         "*** ERROR *** Command \"rb\" requires 3 arguments, but 4 arguments were given\n"},
        {{"-d", "x", "v", "-d"}, "*** ERROR *** Command \"verify\" requires 0 arguments, but 1 arguments were given\n"},
        {{"-d", "x", "clear_semaphore", "now"},
         "*** ERROR *** Command \"clear_semaphore\" requires 0 arguments, but 1 arguments were given\n"},
    });
    // wbne takes any number of words: the run goes on to the device.
    const RunResult r = fwburn({"-d", "nosuchdevice", "wbne", "0", "16", "1", "2", "3", "4"});
    // No "requires" means that the argument count passed, and "Can't open" shows that the run got
    // as far as opening the device.
    EXPECT_EQ(r.out.find("requires"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("*** ERROR *** Can't open nosuchdevice: "), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
}

// The GPIO registers that the parallel flash kind drives, and the semaphore.
constexpr uint32_t GPIO_REGS[] = {0xF008C, 0xF0094, 0xF009C, 0xF0084};
// Reads 0 when free, which is what the tests expect after each run that opened the device.
constexpr uint32_t SEMAPHORE = 0xF03FC;

// The longest result, "0xffffffff", takes 11 characters with its terminator, so 16 are enough.
std::string hex(uint32_t v) {
    char text[16];
    snprintf(text, sizeof text, "0x%x", v);
    return text;
}

// Gives each test a fresh simulated adapter named "hca" whose GPIO registers hold known values, so
// that a run which fails to restore them shows up.
class FwburnOnDevice : public FwburnRun {
protected:
    void SetUp() override {
        FwburnRun::SetUp();
        vtsim({"create", "hca", "--dev-id", "23108", "--flash", "amd-4m"});
        // Values that the gateway set-up and the bank lines all change.
        const uint32_t values[] = {0x0000000F, 0x000000F5, 0x00000070, 0x00000055};
        // Values and registers pair by position: 0xF008C gets 0x0F, 0xF0094 gets 0xF5. A register
        // added to GPIO_REGS needs a value and a higher loop bound here.
        for (int i = 0; i < 4; ++i) vtsim({"poke", "hca", hex(GPIO_REGS[i]), hex(values[i])});
    }

    // Reads the register through vtsim instead of fwburn, so that the program under test is not
    // also the judge of its own clean-up. Base 16 lets stoul accept the 0x prefix; output without
    // a number makes it throw, which fails the test.
    uint32_t peek(uint32_t address) {
        const RunResult r = run("vtsim", {"peek", "hca", hex(address)});
        EXPECT_EQ(r.status, 0) << r.err;
        return uint32_t(std::stoul(r.out, nullptr, 16));
    }

    // The values come in GPIO_REGS order, so two snapshots can be compared as whole vectors.
    std::vector<uint32_t> gpio() {
        std::vector<uint32_t> v;
        for (uint32_t reg : GPIO_REGS) v.push_back(peek(reg));
        return v;
    }
};

TEST_F(FwburnOnDevice, EveryRunRestoresGpioAndReleasesTheSemaphore) {
    const std::vector<uint32_t> before = gpio();
    write_file(file("word.bin"), {0x12, 0x34, 0x56, 0x78});
    // Successes and failures are mixed because the clean-up must follow both. 0x80022 is not a
    // multiple of 4, 12 bytes need three words where one is given, and missing.bin fails after the
    // device has been opened. The bad command is refused before that, so it must leave the device
    // as it was.
    const struct {
        std::vector<std::string> args;
        int status;
    } runs[] = {
        {{"-d", "hca", "rw", "0x80020"}, 0},  // a read in the second bank moves the bank lines
        {{"-d", "hca", "ww", "0x180010", "0x12345678"}, 0},
        {{"-d", "hca", "-s", "wb", file("word.bin"), "0x100000"}, 0},
        {{"-d", "hca", "rw", "0x80022"}, 1},
        {{"-d", "hca", "wbne", "0x80000", "12", "1"}, 1},
        {{"-d", "hca", "-i", file("missing.bin"), "rb", "0", "4"}, 1},
        {{"-d", "hca", "v"}, 1},
        {{"-d", "hca", "bad_command"}, 1},
        {{"-clear_semaphore", "-d", "hca"}, 0},
    };
    // The runs share one device, so a semaphore left held by one would also make the next fail.
    // Each entry needs at least three arguments, as args[2] labels its failures.
    for (const auto& r : runs) {
        const RunResult result = fwburn(r.args);
        EXPECT_EQ(result.status, r.status) << r.args[2] << ": " << result.out;
        EXPECT_EQ(gpio(), before) << r.args[2];
        EXPECT_EQ(peek(SEMAPHORE), 0u) << r.args[2];
    }
}

TEST_F(FwburnOnDevice, SemaphoreHeldElsewhere) {
    const std::vector<uint32_t> before = gpio();
    vtsim({"fault", "hca", "semaphore-held", "on"});
    // Taken after the fault is set, so that the later comparison shows whether the refused run
    // changed the holder's value.
    const uint32_t held = peek(SEMAPHORE);
    const RunResult refused = fwburn({"-d", "hca", "q"});
    EXPECT_EQ(refused.out,
              "*** ERROR *** Can't open hca: Can not obtain Flash semaphore (63). You can run \"fwburn "
              "-clear_semaphore -d <device>\" to force semaphore unlock. See help for details.\n");
    EXPECT_EQ(refused.status, 1);
    // The other holder keeps its semaphore, and nothing of the device was touched.
    EXPECT_EQ(peek(SEMAPHORE), held);
    EXPECT_EQ(gpio(), before);

    // The switch and the command word are two ways to the same command, so both must give the same
    // warning and result.
    for (const std::vector<std::string>& clear :
         {std::vector<std::string>{"-clear_semaphore", "-d", "hca"}, std::vector<std::string>{"-d", "hca", "clear_semaphore"}}) {
        // Set again on each pass, because the pass before has released the semaphore and the
        // second form would otherwise find it free.
        vtsim({"fault", "hca", "semaphore-held", "on"});
        const RunResult r = fwburn(clear);
        EXPECT_EQ(r.out, "Warning: Taking flash lock even though semaphore is set.\n") << clear[0];
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(peek(SEMAPHORE), 0u) << clear[0];
        EXPECT_EQ(gpio(), before);
    }
    // An ordinary run can take the semaphore again after a forced unlock; the flash is still
    // blank, so the word reads as all ones.
    const RunResult after = fwburn({"-d", "hca", "rw", "0"});
    EXPECT_EQ(after.out, "0xffffffff\n");
    EXPECT_EQ(after.status, 0);
}

// SIGINT, SIGTERM and SIGHUP only draw a warning, and a reader of the output
// that goes away ("| head") ends nothing either: a burn cut short could leave
// the adapter without firmware, or its semaphore held and its GPIO changed.
TEST_F(FwburnOnDevice, SignalsAndALostReaderDoNotStopTheRun) {
    const std::vector<uint32_t> before = gpio();
    // 256 KiB of 0x5A. The last word lies at 0x40000 - 4 = 0x3fffc, the address read back at the
    // end.
    write_file(file("big.bin"), std::vector<uint8_t>(0x40000, 0x5A));
    // The first case sends signals and reads all the output; the second sends none and closes the
    // pipe while the write is running.
    const struct {
        std::vector<int> signals;
        bool close_output;
    } cases[] = {{{SIGINT, SIGTERM, SIGHUP}, false}, {{}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close_output ? "output closed" : "signals");
        // Without this erase the second case could read back the words that the first one wrote
        // and pass without writing them.
        ASSERT_EQ(fwburn({"-d", "hca", "erase", "0x30000"}).status, 0);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child must not keep the read end: it would then be a reader of its own pipe, and
        // closing ours would never make its writes fail.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string program = bin_path("fwburn");
        const std::string sim = "VTCR_SIM_DIR=" + sim_dir();
        const std::string image = file("big.bin");
        // The pointers lead into the strings declared above, which must live until posix_spawn
        // returns. Both arrays end in a null pointer, as it requires.
        const char* argv[] = {program.c_str(), "-d", "hca", "wb", image.c_str(), "0", nullptr};
        const char* envp[] = {sim.c_str(), nullptr};
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv),
                              const_cast<char**>(envp)),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        // The child now has its own copy of the write end. If ours stayed open, the reading loop
        // below would never see the end of the output and would hang.
        close(out[1]);

        // The progress display appears once the write has begun.
        std::string seen;
        char buffer[4096];
        // Output arrives in pieces of any size, so the search covers all that was read so far and
        // finds "000%" even when it is split between two reads. An end of output before it fails
        // the test.
        while (seen.find("000%") == std::string::npos) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            ASSERT_GT(n, 0) << seen;
            seen.append(buffer, size_t(n));
        }
        // Three different signals, so none can merge with another that is still pending, and each
        // must bring its own warning.
        for (int sig : c.signals) kill(pid, sig);
        // Reads until the child exits, which also keeps it from blocking on a full pipe. In the
        // other case the pipe is closed at once, so the child's later output has no reader.
        if (!c.close_output)
            for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, size_t(n));
        close(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Tells a run that ended by itself from one that a signal killed, SIGPIPE included; only
        // the former has an exit status to check.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        if (!c.close_output) {
            const std::string warning =
                "\nWarning: This program can not be interrupted.Please wait for its termination.\n";
            size_t at = 0;
            // Moving one past each match makes the next search find a new warning: a match at 40
            // resumes at 41. The same text is thus never counted twice.
            for (size_t i = 0; i < c.signals.size(); ++i, ++at) {
                at = seen.find(warning, at);
                ASSERT_NE(at, std::string::npos) << "warning " << i << " of " << seen;
            }
            // The progress still ends at 100% after the warnings. The output holds at least the
            // four characters of "000%", so the subtraction cannot wrap.
            EXPECT_EQ(seen.substr(seen.size() - 4), "100%");
        }

        // The write finished and the clean-up ran.
        const RunResult check = fwburn({"-d", "hca", "rw", "0x3fffc"});
        EXPECT_EQ(check.out, "0x5a5a5a5a\n");
        EXPECT_EQ(peek(SEMAPHORE), 0u);
        EXPECT_EQ(gpio(), before);
    }
}

}  // namespace
