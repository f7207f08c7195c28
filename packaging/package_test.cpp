// The Debian package as a user gets it: unpacked into a temporary root, each
// program answers for its version or help with nothing on PATH, every manual
// page renders without a warning, the bash completions load and complete, the
// runtime libraries are declared and lintian has nothing to say. The package
// itself is built by the package_build step before these tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "tests/support/sim_dir.h"

namespace {

namespace fs = std::filesystem;

// Takes the first .deb the directory yields, in whatever order the file system lists its entries,
// so the choice is only definite while a single package lies there. Because an error code is
// passed, a missing directory gives an empty range instead of an exception, and the empty string
// then means that there is no package.
std::string package_file() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(FWSUITE_PACKAGE_DIR, ec))
        if (entry.path().extension() == ".deb") return entry.path();
    return std::string();
}

// The package unpacked once per test program.
class Unpacked {
public:
    // The unpacking happens on the first call, and the tests that follow in this process share the
    // resulting tree. A constructor cannot fail a test, so it records what went wrong in problem_,
    // and each test asserts that problem() is empty before it uses a path.
    static Unpacked& get() {
        static Unpacked unpacked;
        return unpacked;
    }
    const std::string& deb() const { return deb_; }
    std::string root(const std::string& rel) const { return dir_.file("root/" + rel); }
    const std::string& problem() const { return problem_; }

private:
    Unpacked() : deb_(package_file()) {
        if (deb_.empty()) {
            problem_ = "no package in " FWSUITE_PACKAGE_DIR " (run through ctest, whose package_build step makes it)";
            return;
        }
        // With -x dpkg-deb only extracts the files: no maintainer script runs and nothing is
        // registered with the system's package database.
        const RunResult r = run_program("/usr/bin/dpkg-deb", {"-x", deb_, dir_.file("root")});
        if (r.status != 0) problem_ = "dpkg-deb -x failed: " + r.err;
    }
    TempDir dir_;
    std::string deb_;
    std::string problem_;
};

struct ProgramCase {
    const char* program;
    std::vector<std::string> args;
    int status;
    const char* says;  // on standard output, or standard error for vdtdump
};

// Every program the package is meant to carry, with the switch that makes it
// tell its version or usage.
const ProgramCase PROGRAMS[] = {
    {"fwgen", {"-version"}, 0, "fwgen 1.2.0, 1.0.2, BUILD D\n"},
    {"fwburn", {"-v"}, 0, "/usr/bin/fwburn: 1.0.2 .\n"},
    {"eeburn", {"-v"}, 0, "/usr/bin/eeburn: 1.0.2 .\n"},
    {"netburn", {"-version"}, 0, "netburn 1.0.0, KORVA KORVA_BLD_VER, BUILD D\n"},
    {"vdt", {}, 1, "List available vdt devices."},
    {"vread", {}, 1, "/usr/bin/vread <device> <addr> [<i2c_slave>]\n"},
    {"vwrite", {}, 1, "/usr/bin/vwrite <device> <addr> <value> [<i2c_slave>]\n"},
    {"i2c", {"-h"}, 1, "[OPTIONS] <device> <cmd> <i2c_addr> <addr> [<data>]"},
    {"vdtdump", {}, 2, "/usr/bin/vdtdump <device> [i2c-slave]."},
    {"vtsim", {"--help"}, 0, "Usage: vtsim <command> [arguments]\n"},
    {"korvasim", {"--help"}, 0, "Usage: korvasim [options] DEVICE...\n"},
    {"runsvc", {"-k", "no-such-service"}, 1, ""},
};

class PackagedProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(PackagedProgram, RunsFromThePackageWithNothingOnPath) {
    const ProgramCase& c = GetParam();
    const Unpacked& u = Unpacked::get();
    ASSERT_EQ(u.problem(), "");
    const std::string path = u.root(std::string("usr/bin/") + c.program);
    ASSERT_TRUE(fs::exists(path)) << c.program << " is not in the package";
    EXPECT_TRUE(fs::exists(u.root(std::string("usr/share/man/man1/") + c.program + ".1.gz")))
        << "no manual page for " << c.program;

    TempDir control;
    RunOptions options;
    options.env = {"PATH=", "RUNSVC_CONTROL_DIR=" + control.file("ctl"), "LOGS_DIRECTORY=" + control.file("logs")};
    const RunResult r = run_program(path, c.args, options);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // The usage of vdtdump is looked for on standard error, that of the other programs on standard
    // output. Both branches name members of r, so the reference binds to the chosen one without a
    // copy.
    const std::string& said = std::string(c.program) == "vdtdump" ? r.err : r.out;
    // Programs that print their own path print the unpacked one.
    std::string expected = c.says;
    // The 9 characters of "/usr/bin/" give way to the unpacked directory: "/usr/bin/fwburn: 1.0.2
    // ." becomes "<root>/usr/bin/fwburn: 1.0.2 .". Expectations without that prefix stay as they
    // are. The length must follow if the prefix ever changes.
    const size_t at = expected.find("/usr/bin/");
    if (at != std::string::npos) expected.replace(at, 9, u.root("usr/bin/"));
    EXPECT_NE(said.find(expected), std::string::npos) << said;
    if (std::string(c.program) == "runsvc") {
        // Installed, runsvc logs where its service manager says, never into the
        // program directory: the switch ran and said why it failed.
        EXPECT_FALSE(fs::exists(u.root("usr/bin/runsvc.log")));
        // This directory was handed over as LOGS_DIRECTORY above, so finding the message here also
        // shows that the variable decided where the log went.
        const auto log = read_file(control.file("logs/runsvc.log"));
        EXPECT_NE(std::string(log.begin(), log.end()).find("    OpenService failed, error code = 2\n"),
                  std::string::npos);
    }
}

// The program name becomes the test's name suffix. GoogleTest accepts only letters, digits and
// underscores there and wants each name unique, so a program with a hyphen, or a second case for
// one program, would need a different name generator.
INSTANTIATE_TEST_SUITE_P(Programs, PackagedProgram, ::testing::ValuesIn(PROGRAMS),
                         [](const auto& info) { return std::string(info.param.program); });

// The counterpart of the parameterized test: that one proves that each listed program is present,
// this one that usr/bin holds nothing else. A newly packaged program therefore fails here until it
// has an entry in PROGRAMS.
TEST(Package, CarriesOnlyTheProgramsAndNothingUnlisted) {
    const Unpacked& u = Unpacked::get();
    ASSERT_EQ(u.problem(), "");
    std::vector<std::string> unlisted;
    for (const auto& entry : fs::directory_iterator(u.root("usr/bin"))) {
        const std::string name = entry.path().filename();
        bool listed = false;
        for (const auto& c : PROGRAMS) listed = listed || name == c.program;
        if (!listed) unlisted.push_back(name);
    }
    EXPECT_TRUE(unlisted.empty()) << "unexpected in usr/bin: " << ::testing::PrintToString(unlisted);
    for (const char* doc : {"copyright", "changelog.gz", "README.md.gz", "examples/README.md",
                            "examples/vt23108_parallel.fw", "examples/fwgen/fwgen_tie.pl"})
        EXPECT_TRUE(fs::exists(u.root(std::string("usr/share/doc/fwsuite/") + doc))) << doc;
    EXPECT_FALSE(fs::exists(u.root("usr/share/fwsuite")));
}

// What bash offers at the end of a command line: the installed completion file
// of the line's program, sourced into a plain bash (no bash-completion), then
// called as bash calls it.
std::string complete(const Unpacked& u, const std::vector<std::string>& words, const std::string& sim_dir) {
    // The first argument after the script becomes $0, the completion file, and the words follow as
    // $1 onwards. The function name is cut out of the registration: the text after "-F " up to the
    // next blank. For the words fwburn, -d and an empty one, $# is 3 and COMP_CWORD 2, so the
    // function is called with the command, the empty current word and the previous word -d. Exit
    // status 3 means the file did not load, 4 that it registered nothing. Sorting makes the
    // expectations independent of the order of the offers.
    std::string script =
        "source \"$0\" || exit 3\n"
        "registered=$(complete -p \"$1\") || exit 4\n"
        "function=${registered#*-F }; function=${function%% *}\n"
        "COMP_WORDS=(\"${@:1}\"); COMP_CWORD=$(($# - 1))\n"
        "\"$function\" \"$1\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n";
    // Without the startup files a user's own settings or completions cannot influence the result.
    std::vector<std::string> args = {"--norc", "--noprofile", "-c", script,
                                     u.root("usr/share/bash-completion/completions/" + words[0])};
    args.insert(args.end(), words.begin(), words.end());
    RunOptions options;
    options.env = {"VTCR_SIM_DIR=" + sim_dir};
    const RunResult r = run_program("/bin/bash", args, options);
    // These checks are not fatal, so the caller still compares the output and a failure shows
    // both.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

TEST(Package, BashCompletesEachProgramsSwitchesCommandsAndSimulatedDevices) {
    const Unpacked& u = Unpacked::get();
    ASSERT_EQ(u.problem(), "");
    TempDir sim;
    // Two simulated devices and one unrelated file: the cases below expect hca0 and sw1 without
    // their extension, and notes.txt must not be offered.
    for (const char* device : {"hca0", "sw1"}) write_text(sim.file(std::string(device) + ".vtdev"), "");
    write_text(sim.file("notes.txt"), "");
    for (const auto& c : PROGRAMS) {
        SCOPED_TRACE(c.program);
        const std::string file = u.root(std::string("usr/share/bash-completion/completions/") + c.program);
        ASSERT_TRUE(fs::exists(file));
        // Sourcing must succeed before the registration is printed. That line ends with the
        // command it applies to, so a blank, the program name and a line end are searched for,
        // which a longer name merely containing the program's would not satisfy.
        const RunResult r = run_program("/bin/bash", {"--norc", "--noprofile", "-c", "source \"$0\" && complete -p \"$1\"", file, c.program});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string(" ") + c.program + "\n"), std::string::npos) << r.out;
    }
    // The last word is the one being completed, and an empty one means the cursor stands after a
    // blank. In the i2c case the 1 belongs to -a, so sw1 counts as the device and the commands r
    // and w are due next. A device typed with its /dev/vdt/ prefix must be offered with it.
    const struct {
        std::vector<std::string> words;
        const char* offered;
    } cases[] = {
        {{"fwburn", "-d", ""}, "hca0\nsw1\n"},
        {{"fwburn", "-d", "/dev/vdt/h"}, "/dev/vdt/hca0\n"},
        {{"fwburn", "-d", "hca0", "-nof"}, "-nofs\n"},
        {{"fwburn", "-d", "hca0", "-i", "a.bin", "q"}, "query\n"},
        {{"eeburn", "-dev", "sw1", "b"}, "bb\nburn\n"},
        {{"fwgen", "-dev_type", "VT2540"}, "VT25408\n"},
        {{"vread", "s"}, "sw1\n"},
        {{"i2c", "-a", "1", "sw1", ""}, "r\nw\n"},
        {{"vtsim", "fault", "hca0", "power-"}, "power-cut-after\npower-on\n"},
        {{"korvasim", "--split", ""}, "hca0\nsw1\n"},
        {{"netburn", "-ver"}, "-version\n"},
        {{"fwburn", "--l"}, "--list-supported\n"},
        {{"vdt", "--json", ""}, "status\n"},
        {{"runsvc", "-"}, "-b\n-i\n-k\n-r\n-u\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(complete(u, c.words, sim.path()), c.offered) << ::testing::PrintToString(c.words);
}

TEST(Package, DeclaresTheRuntimeLibraries) {
    const Unpacked& u = Unpacked::get();
    ASSERT_EQ(u.problem(), "");
    const RunResult r = run_program("/usr/bin/dpkg-deb", {"-f", u.deb(), "Depends"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Searching for a substring leaves room for version constraints and for suffixes of the
    // package name, such as the minor version that follows libperl5.
    for (const char* library : {"zlib1g", "libexpat1", "libperl5", "libstdc++6", "libc6"})
        EXPECT_NE(r.out.find(library), std::string::npos) << library << " missing from: " << r.out;
}

TEST(Package, ManualPagesRenderWithoutWarnings) {
    const Unpacked& u = Unpacked::get();
    ASSERT_EQ(u.problem(), "");
    size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(u.root("usr/share/man/man1"))) {
        const std::string page = entry.path();
        SCOPED_TRACE(page);
        ++pages;
        RunOptions options;
        // A fixed width and locale keep line breaking and character output, and with them the
        // warnings, independent of the terminal and user running the test. The last variable turns
        // off man's own system call sandbox.
        options.env = {"MANWIDTH=80", "LC_ALL=C.UTF-8", "MAN_DISABLE_SECCOMP=1"};
        const RunResult man = run_program("/usr/bin/man", {"--warnings=w", "-l", page}, options);
        EXPECT_EQ(man.status, 0);
        EXPECT_EQ(man.err, "");
        EXPECT_NE(man.out.find("NAME"), std::string::npos);
        // A second rendering with groff itself: -ww switches on all its warnings and -z drops the
        // formatted text, leaving only diagnostics. The pipeline's status is that of groff, so a
        // zcat failure shows through the check on standard error.
        const RunResult groff =
            run_program("/bin/sh", {"-c", "zcat \"$0\" | groff -ww -man -Tutf8 -z", page}, options);
        EXPECT_EQ(groff.status, 0);
        EXPECT_EQ(groff.err, "");
    }
    // Without this an empty directory would pass, since the loop would have checked nothing.
    EXPECT_GT(pages, 0u);
}

TEST(Package, LintianHasNothingToSay) {
    const Unpacked& u = Unpacked::get();
    ASSERT_EQ(u.problem(), "");
    if (!fs::exists("/usr/bin/lintian")) GTEST_SKIP() << "lintian is not installed (scripts/setup.sh installs it)";
    // The hardening tags are only informational, so they are asked for and count as findings
    // where the build is the hardened one.
    const RunResult r = run_program("/usr/bin/lintian", {"--display-info", "--tag-display-limit", "0", u.deb()});
    std::istringstream lines(r.out);
    std::string findings;
    for (std::string line; std::getline(lines, line);) {
        // Errors and warnings count by their line prefix. An informational line counts only in a
        // hardened build and when it names a hardening tag; other non-empty lines are echoed to
        // the test log without failing the test.
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0 || (FWSUITE_HARDENED && line.find(" hardening-") != std::string::npos))
            findings += line + "\n";
        else if (!line.empty()) std::cout << "[ LINTIAN  ] " << line << "\n";
    }
    EXPECT_EQ(findings, "") << r.err;
}

}  // namespace
