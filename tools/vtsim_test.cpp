/*
 * Drives the vtsim program through command lines and checks its exit status, standard output and
 * standard error. The commands of a test build on each other through the device files in the
 * simulator directory: one creates a device, later ones load, dump, peek or break it. Tests call
 * run() where they look at the result and vtsim() for the steps in between. Many expectations
 * repeat whole output lines, so a change to a text in vtsim_messages.h has to be made here as
 * well.
 */
#include <sys/stat.h>

#include "tests/support/sim_dir.h"

namespace {

class VtsimTest : public SimDirTest {
protected:
    // Uses EXPECT because ASSERT works only in functions that return void. A failing info is
    // therefore recorded with its error text, and the caller goes on with whatever was printed.
    std::string info(const std::string& name) {
        const RunResult r = run("vtsim", {"info", name});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
};

TEST_F(VtsimTest, LoadAndDumpRoundTripFlashAndEepromBits) {
    vtsim({"create", "hca", "--dev-id", "23108", "--flash", "amd-1m"});
    std::vector<uint8_t> image(0x300);
    // The pattern steps by 7, which is odd, so 256 bytes in a row all differ and data shifted by a
    // few bytes does not match. Byte 37, for example, is 259 - 256 = 3.
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7);
    write_file(file("image.bin"), image);
    vtsim({"load", "hca", file("image.bin"), "--at", "0x10000"});
    vtsim({"dump", "hca", file("flash.bin")});
    const std::vector<uint8_t> flash = read_file(file("flash.bin"));
    // Must stop the test on a short dump: the iterators below reach up to offset 0x10300 and would
    // run past the end.
    ASSERT_EQ(flash.size(), 0x100000u);
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 0x10000, flash.begin() + 0x10300), image);
    // The bytes just before and just after the image still read as erased, so the load touched
    // nothing beside its range.
    EXPECT_EQ(flash[0xFFFF], 0xFF);
    EXPECT_EQ(flash[0x10300], 0xFF);

    // The two EEPROMs differ in size so that the dump shows which one answered: 16K at 0x52 gives
    // 0x4000 bytes, the other would give 0x2000.
    vtsim({"create", "sw", "--dev-id", "47396", "--eeproms", "0x50:8K,0x52:16K"});
    vtsim({"load", "sw", file("image.bin"), "--eeprom", "0x52"});
    vtsim({"dump", "sw", file("ee.bin"), "--eeprom", "0x52"});
    const std::vector<uint8_t> ee = read_file(file("ee.bin"));
    ASSERT_EQ(ee.size(), 0x4000u);
    EXPECT_EQ(std::vector<uint8_t>(ee.begin(), ee.begin() + 0x300), image);

    // 0xFFF00 + 0x300 = 0x100200, which is 0x200 bytes past the end of the 1 MB flash.
    const RunResult too_far = run("vtsim", {"load", "hca", file("image.bin"), "--at", "0xFFF00"});
    EXPECT_EQ(too_far.status, 1);
    EXPECT_NE(too_far.err.find("do not fit"), std::string::npos);
}

// What cannot be read, or never ends, is refused before it is read whole; an
// empty file loads nothing.
TEST_F(VtsimTest, LoadReadsOnlyWhatFits) {
    vtsim({"create", "hca", "--dev-id", "23108", "--flash", "amd-1m"});
    write_file(file("empty.bin"), {});
    // For the endless /dev/zero the message says 1048577 bytes, the flash size plus one: a single
    // byte too many is enough to know that the source does not fit.
    const struct {
        std::string source;
        int status;
        std::string err;
    } cases[] = {
        {sim_dir(), 1, "vtsim: cannot read " + sim_dir() + ": Is a directory\n"},
        {"/dev/zero", 1, "vtsim: 1048577 bytes at 0x0 do not fit in 1048576 bytes\n"},
        {file("empty.bin"), 0, ""},
    };
    for (const auto& c : cases) {
        const RunResult r = run("vtsim", {"load", "hca", c.source});
        EXPECT_EQ(r.status, c.status) << c.source;
        EXPECT_EQ(r.err, c.err) << c.source;
    }
    // After all three loads the flash is still erased. Had the refused /dev/zero been stored even
    // in part, there would be zeros here.
    vtsim({"dump", "hca", file("flash.bin")});
    EXPECT_TRUE(read_file(file("flash.bin")) == std::vector<uint8_t>(0x100000, 0xFF));
}

// On a full disk a device is not made at all, and a file that an earlier full
// disk left half made is refused by every tool instead of killing it. Needs a
// small file system of its own, mounted in a private namespace.
TEST_F(VtsimTest, FullDiskLeavesNoHalfMadeDevice) {
    // The 2 MB file system is too small for the 3162112 bytes of the device file. truncate gives y
    // its full length without any blocks, and dd then uses up the space that is left, so y stays a
    // hole that reads as zeros. A program that writes to such a hole through a mapping is killed
    // by SIGBUS.
    const std::string script =
        "mount -t tmpfs -o size=2m tmpfs \"$D\" 2>/dev/null || { echo SKIP; exit 0; }\n"
        "export VTCR_SIM_DIR=\"$D\"\n"
        "\"$VTSIM\" create x --dev-id 23108 --flash amd-1m; echo \"create $?\"; ls \"$D\"\n"
        "truncate -s 3162112 \"$D/y.vtdev\"\n"
        "dd if=/dev/zero of=\"$D/fill\" bs=64k 2>/dev/null\n"
        "\"$VTSIM\" info y; echo \"info $?\"\n"
        "\"$VTSIM\" list; echo \"list $?\"\n"
        "\"$FWBURN\" -d y q; echo \"fwburn $?\"\n";
    RunOptions options;
    // Paths reach the script as environment variables, so it can quote them and no path is pasted
    // into shell text.
    options.env = {"D=" + sim_dir(), "VTSIM=" + bin_path("vtsim"), "FWBURN=" + bin_path("fwburn")};
    // With -r the user is root inside a new user namespace, and with -m the mount is seen only
    // there and goes away with the processes.
    const RunResult r = run_program("/usr/bin/unshare", {"-rm", "sh", "-c", script}, options);
    // Two ways to find no private tmpfs: unshare itself fails with a status, or the mount is
    // refused and the script prints SKIP. Otherwise the script ends in an echo and so with status
    // 0, whatever the tools returned.
    if (r.status != 0 || r.out == "SKIP\n") GTEST_SKIP() << "no private tmpfs here: " << r.out << r.err;
    const std::string unusable = "/y.vtdev is not a usable simulated device file: no device file magic";
    // Standard output only, so the message of the failed info is not in it. Nothing stands between
    // "create 1" and "info 1" because ls finds the directory empty: the failed create left no
    // file.
    EXPECT_EQ(r.out,
              "create 1\n"
              "info 1\n"
              "y: unusable (" + sim_dir() + unusable + ")\n"
              "list 0\n"
              "*** ERROR *** Can't open y: Wrong medium type\n"
              "*** ERROR *** Can't get flash type using device y\n"
              "fwburn 1\n");
    EXPECT_NE(r.err.find("vtsim: cannot reserve 3162112 bytes for " + sim_dir() + "/x.vtdev: No space left on device\n"),
              std::string::npos)
        << r.err;
}

// Each adapter kind gets a flash part unless told otherwise, and create says
// which; a strap for a flash kind nothing burns, and other devices, get none.
TEST_F(VtsimTest, CreateGivesEachAdapterKindADefaultPartAndSaysWhich) {
    // Expected only where the flash was picked by default; the cases that name a part or have no
    // flash end without it.
    const std::string chosen = " (the default part; --flash names another)\n";
    const struct {
        std::vector<std::string> options;
        std::string out;
    } cases[] = {
        {{"--dev-id", "23108"}, "d: 23108 parallel flash adapter, pci, flash amd-4m x1, 4194304 bytes" + chosen},
        {{"--dev-id", "25204"}, "d: 25204 SPI flash adapter, pci, flash spi-2m x1, 2097152 bytes" + chosen},
        {{"--dev-id", "25408"}, "d: 25408 new-generation adapter, pci, flash spi-4m x1, 4194304 bytes" + chosen},
        {{"--dev-id", "26478", "--flash", "spi-1mx2"},
         "d: 26478 new-generation adapter, pci, flash spi-1m x2, 2097152 bytes\n"},
        {{"--dev-id", "24204", "--flash-type", "lpc"}, "d: 24204 SPI flash adapter, pci, flash none\n"},
        {{"--dev-id", "25208", "--flash", "none"}, "d: 25208 parallel flash adapter, pci, flash none\n"},
        {{"--dev-id", "25218"}, "d: 25218 adapter, pci, flash none\n"},
        {{"--dev-id", "47396"}, "d: 47396 switch, pci, flash none\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"create", "d"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = run("vtsim", args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        // All cases use the name d, so without this the next create would fail because the device
        // already exists.
        vtsim({"remove", "d"});
    }
    // The new-generation adapter's flash answers behind the SPI gateway, as the burner expects.
    vtsim({"create", "ng", "--dev-id", "25408"});
    EXPECT_NE(info("ng").find("flash type: spi (1)\n"), std::string::npos);
    EXPECT_EQ(run("vtsim", {"peek", "ng", "0xF0810"}).out, "0x00000400\n");
}

TEST_F(VtsimTest, InfoShowsConfigurationFaultsAndCounters) {
    vtsim({"create", "sw", "--dev-id", "47396", "--fx3", "0x0a,0x57"});
    const std::string before = info("sw");
    EXPECT_NE(before.find("device id: 47396 (switch)\n"), std::string::npos);
    EXPECT_NE(before.find("access: pci (handle kind 1)\n"), std::string::npos);
    EXPECT_NE(before.find("eeproms: 0x50 65536, 0x51 65536\n"), std::string::npos);
    EXPECT_NE(before.find("fx3 register: 0x04030a00\n"), std::string::npos);
    // One string for both lines, so their order is checked too.
    EXPECT_NE(before.find("program operations: 0\nerase operations: 0\n"), std::string::npos);
    vtsim({"fault", "sw", "power-cut-after", "3"});
    vtsim({"fault", "sw", "gateway-stuck", "on"});
    const std::string armed = info("sw");
    // The count is still 3, since neither arming the cut nor asking for info programs or erases
    // anything.
    EXPECT_NE(armed.find("power cut armed: after 3 operations\n"), std::string::npos);
    EXPECT_NE(armed.find("gateway stuck: yes\n"), std::string::npos);
    // Peek and poke bypass side effects: peeking the semaphore of an adapter does not take it.
    vtsim({"create", "hca", "--dev-id", "25208"});
    vtsim({"fault", "hca", "semaphore-held", "on"});
    EXPECT_NE(info("hca").find("semaphore: 0x00000001\n"), std::string::npos);
    vtsim({"poke", "hca", "0xF03FC", "0"});
    EXPECT_EQ(run("vtsim", {"peek", "hca", "0xF03FC"}).out, "0x00000000\n");
    // The second peek is the real check: a read with side effects would return 0 the first time
    // and leave the semaphore taken for the second.
    EXPECT_EQ(run("vtsim", {"peek", "hca", "0xF03FC"}).out, "0x00000000\n");
    // The low half of the id word is the device id: 0x6278 is 25208.
    EXPECT_EQ(run("vtsim", {"peek", "hca", "0xF0014"}).out, "0x00a06278\n");
}

TEST_F(VtsimTest, BadRequestsFailWithAMessageNamingTheProblem) {
    // Has no flash, for the dump case below, and already exists, for the first create case.
    vtsim({"create", "hca", "--dev-id", "23108", "--flash", "none"});
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message is only a part of the expected error text. Since every create is refused, no
    // device x ever comes into being, and the same name can serve case after case without running
    // into "already exists".
    const Case cases[] = {
        {{"create", "hca", "--dev-id", "23108"}, "already exists"},
        {{"create", "x", "--flash", "amd-4m"}, "--dev-id"},
        {{"create", "x", "--dev-id", "23108", "--flash", "amd-8m"}, "unknown flash part"},
        {{"create", "x", "--dev-id", "23108", "--flash", "spi-1m"}, "SPI flash needs"},
        {{"create", "x", "--dev-id", "24204", "--flash", "spi-1mx5"}, "at most 4"},
        {{"create", "x", "--dev-id", "25204", "--flash-type", "lpc", "--flash", "spi-1m"}, "SPI flash needs"},
        {{"create", "x", "--dev-id", "25408", "--flash", "amd-4m"}, "parallel flash needs"},
        {{"create", "x", "--dev-id", "25408", "--flash-type", "spi"}, "only for devices 24204 and 25204"},
        {{"create", "x", "--dev-id", "47396", "--eeproms", "0x50:4K"}, "not 8K"},
        {{"create", "x", "--dev-id", "47396", "--fx3", "0x50,0x60"}, "0x50..0x57"},
        {{"create", "x", "--dev-id", "24204", "--flash-qtest", "/q.sock@0xE2000000"}, "needs device 23108"},
        {{"create", "x", "--dev-id", "23108", "--flash-qtest", "/q.sock"}, "SOCKET@ADDRESS"},
        {{"create", "x", "--dev-id", "23108", "--flash", "amd-4m", "--flash-qtest", "/q.sock@0"}, "both name"},
        {{"create", "x", "--dev-id", "23108", "--flash-qtest", "/" + std::string(120, 'q') + "@0"}, "longer than"},
        {{"create", "../x", "--dev-id", "23108"}, "not a device name"},
        {{"info", "nothere"}, "no simulated device"},
        {{"peek", "hca", "0xF0015"}, "not a word address"},
        {{"fault", "hca", "melt"}, "unknown fault"},
        {{"fault", "hca", "power-cut-after", "-1"}, "invalid operation count"},
        {{"poke", "hca", "0xF0100", "0x100000000"}, "invalid value"},
        {{"dump", "hca", "out.bin"}, "no flash"},
        {{"frobnicate"}, "unknown command"},
    };
    for (const Case& c : cases) {
        const RunResult r = run("vtsim", c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args[0] << ": " << r.err;
    }
}

TEST_F(VtsimTest, ForeignFileIsRefusedAndCanBeRemoved) {
    // A long file full of the wrong bytes, so that it is refused for its content and not for being
    // empty or short.
    write_text(sim_dir() + "/junk.vtdev", std::string(5000000, 'x'));
    const RunResult r = run("vtsim", {"info", "junk"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no device file magic"), std::string::npos) << r.err;
    EXPECT_NE(run("vtsim", {"list"}).out.find("junk: unusable"), std::string::npos);
    vtsim({"remove", "junk"});
    struct stat st;
    // stat fails once the file is gone: remove has to work even on a file that info refuses.
    EXPECT_NE(stat((sim_dir() + "/junk.vtdev").c_str(), &st), 0);
}

TEST_F(VtsimTest, HelpDocumentsTheInfoOutput) {
    const RunResult r = run("vtsim", {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("program operations: N"), std::string::npos);
    // No command at all counts as an error, while asking for help does not.
    EXPECT_EQ(run("vtsim", {}).status, 1);
    const RunResult version = run("vtsim", {"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 tests for a prefix, which leaves the version number itself open.
    EXPECT_EQ(version.out.rfind("vtsim (fwsuite) ", 0), 0u) << version.out;
}

}  // namespace
