/*
 * Boots a real Linux kernel once in an emulated PC, lets the guest's /init exercise the tools
 * there, and compares what they printed with the expected text. The suite setup gathers kernel,
 * modules, tools and libraries into an initramfs, runs QEMU, and parses the serial console into a
 * map from check name to result. The tests run nothing themselves; they look up names in that map,
 * which must match the names /init prints. If a prerequisite is missing every test is skipped, and
 * if the guest does not reach its "@@@ done" line every test fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/sim_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const TOOLS[] = {"vdt", "vread", "vwrite", "i2c"};
constexpr char BUSYBOX[] = "/bin/busybox";
constexpr char QEMU[] = "qemu-system-x86_64";

// Where scripts/setup.sh unpacks the kernel package.
fs::path kernel_cache() {
    // The override is taken as it is, without "fwsuite/kernel" added. Otherwise an empty
    // XDG_CACHE_HOME counts as unset, and with HOME unset too the result is
    // /tmp/.cache/fwsuite/kernel.
    if (const char* dir = getenv("FWSUITE_KERNEL_CACHE")) return dir;
    const char* xdg = getenv("XDG_CACHE_HOME");
    const char* home = getenv("HOME");
    return fs::path(xdg && *xdg ? xdg : std::string(home ? home : "/tmp") + "/.cache") / "fwsuite" / "kernel";
}

// The first file under dir whose name starts with prefix, empty for none.
fs::path find_file(const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    // Errors go to ec instead of being thrown, so a cache that does not exist yields an empty
    // path, which the suite setup turns into a skip.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().filename().string().rfind(prefix, 0) == 0) return it->path();
    return {};
}

// Gives the program's path, or "" if the shell does not find it. The name is pasted into a shell
// command, so it must be a plain word.
std::string in_path(const std::string& program) {
    const RunResult r = run_program("/bin/sh", {"-c", "command -v " + program});
    return r.status == 0 ? r.out.substr(0, r.out.find('\n')) : "";
}

// A guest's check: exit status and what it printed.
struct Check {
    int status = -1;
    std::string out, err;
};

// Splits the console at its "@@@" lines. "@@@ check byte-read 0" followed by "ab" gives status 0
// and out "ab\n"; after "@@@ stderr" lines go to err, and another marker, such as "@@@ done", ends
// the check. Text outside a check, such as boot messages, is dropped.
std::map<std::string, Check> parse_checks(const std::string& console) {
    std::map<std::string, Check> checks;
    std::istringstream in(console);
    std::string line;
    // Both point into the map, whose elements stay in place when others are added.
    Check* current = nullptr;
    std::string* text = nullptr;
    while (std::getline(in, line)) {
        // A serial console ends its lines with "\r\n", and the expected texts have no "\r".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string marker, what, name;
        words >> marker >> what;
        if (marker == "@@@" && what == "check") {
            int status = -1;
            words >> name >> status;
            current = &checks[name];
            current->status = status;
            text = &current->out;
        } else if (marker == "@@@" && what == "stderr" && current) {
            text = &current->err;
        } else if (marker == "@@@") {
            current = nullptr;
            text = nullptr;
        } else if (text) {
            *text += line + "\n";
        }
    }
    return checks;
}

// Copies a file into the initramfs tree at the same absolute path.
void copy_into(const fs::path& tree, const fs::path& file, const fs::path& as = {}) {
    // An absolute right-hand path would replace tree altogether, so the leading slash is dropped:
    // /bin/busybox becomes tree/bin/busybox.
    const fs::path target = tree / (as.empty() ? file : as).relative_path();
    fs::create_directories(target.parent_path());
    // Tools share libraries, so the same file can be copied more than once.
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
}

// The shared libraries a program loads, as ldd names them.
std::vector<fs::path> libraries_of(const std::string& program) {
    std::vector<fs::path> libs;
    std::istringstream in(run_program("/usr/bin/ldd", {program}).out);
    std::string line;
    while (std::getline(in, line)) {
        // Takes the text from the first slash to the next blank: "libc.so.6 => /lib/libc.so.6
        // (0x7f00)" gives /lib/libc.so.6. The vdso has no file and no slash, and is passed over.
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        libs.push_back(line.substr(slash, line.find(' ', slash) - slash));
    }
    return libs;
}

class RealKernel : public ::testing::Test {
protected:
    // Runs once before the first test, because booting under emulation is slow. An empty
    // why_skipped_ means that the guest is to be booted.
    static void SetUpTestSuite() {
        why_skipped_ = new std::string;
        checks_ = new std::map<std::string, Check>;
        const fs::path cache = kernel_cache();
        const fs::path kernel = find_file(cache / "root" / "boot", "vmlinuz-");
        const fs::path i2c_dev = find_file(cache / "root" / "lib" / "modules", "i2c-dev.ko");
        const fs::path i2c_stub = find_file(cache / "root" / "lib" / "modules", "i2c-stub.ko");
        if (in_path(QEMU).empty()) *why_skipped_ = "qemu-system-x86_64 is missing (scripts/setup.sh installs it)";
        else if (!fs::exists(BUSYBOX)) *why_skipped_ = "busybox-static is missing (scripts/setup.sh installs it)";
        else if (in_path("cpio").empty()) *why_skipped_ = "cpio is missing (scripts/setup.sh installs it)";
        else if (kernel.empty() || i2c_dev.empty() || i2c_stub.empty())
            *why_skipped_ = "no unpacked kernel package in " + cache.string() + " (scripts/setup.sh fetches it)";
        if (!why_skipped_->empty()) return;

        TempDir work;
        const fs::path tree = work.file("tree");
        copy_into(tree, BUSYBOX);
        copy_into(tree, GUEST_INIT, "/init");
        copy_into(tree, i2c_dev, "/modules/i2c-dev.ko");
        copy_into(tree, i2c_stub, "/modules/i2c-stub.ko");
        for (const char* tool : TOOLS) {
            copy_into(tree, bin_path(tool), std::string("/bin/") + tool);
            for (const fs::path& lib : libraries_of(bin_path(tool))) copy_into(tree, lib);
        }
        // find lists empty directories too, so the guest has these from the start.
        for (const char* dir : {"proc", "sys", "dev", "tmp"}) fs::create_directories(tree / dir);
        const std::string initramfs = work.file("initramfs.cpio");
        // The cd makes the archived names relative to the tree, so they unpack at the guest's
        // root. newc is a cpio format that the kernel accepts for an initramfs.
        const RunResult packed = run_program(
            "/bin/sh", {"-c", "cd '" + tree.string() + "' && find . | cpio -o -H newc --quiet > '" + initramfs + "'"});
        ASSERT_EQ(packed.status, 0) << packed.err;

        RunOptions options;
        options.timeout_seconds = 120;
        // The serial port is QEMU's stdout, and loglevel=1 keeps most kernel messages out of the
        // checks' output. panic=-1 reboots at once and -no-reboot turns that into an exit, so a
        // panic does not wait for the timeout. The edu device's slot 04.0 is the 0000:00:04.0 in
        // the expected texts.
        const RunResult boot = run_program(
            in_path(QEMU), {"-machine", "pc", "-accel", "tcg", "-m", "256", "-nodefaults", "-display", "none",
                            "-serial", "stdio", "-no-reboot", "-kernel", kernel.string(), "-initrd", initramfs,
                            "-append", "console=ttyS0 loglevel=1 panic=-1 rdinit=/init", "-device", "edu,addr=04.0"},
            options);
        console_ = new std::string(boot.out + boot.err);
        *checks_ = parse_checks(*console_);
        ASSERT_NE(console_->find("@@@ done"), std::string::npos) << "the guest did not finish:\n" << *console_;
    }

    void SetUp() override {
        if (!why_skipped_->empty()) GTEST_SKIP() << *why_skipped_;
        // console_ is still null if packing the initramfs failed, hence the test of the pointer.
        ASSERT_TRUE(console_ && console_->find("@@@ done") != std::string::npos) << "the guest did not finish";
    }

    // A name the guest did not report gets a default Check with status -1, so expect fails on it
    // instead of crashing.
    static const Check& check(const std::string& name) { return (*checks_)[name]; }

    static void expect(const std::string& name, int status, const std::string& out, const std::string& err = "") {
        const Check& c = check(name);
        EXPECT_EQ(c.status, status) << name << "\n" << c.out << c.err;
        EXPECT_EQ(c.out, out) << name;
        EXPECT_EQ(c.err, err) << name;
    }

    static std::string* why_skipped_;
    static std::string* console_;
    static std::map<std::string, Check>* checks_;
};

std::string* RealKernel::why_skipped_ = nullptr;
std::string* RealKernel::console_ = nullptr;
std::map<std::string, Check>* RealKernel::checks_ = nullptr;

TEST_F(RealKernel, VdtListsTheMachinesDevicesByName) {
    expect("listing", 0, "Found 1 devices:\n  /dev/vdt/i2c-0\n");
}

// A vread of one word is expected to exit with 4, not 0. Offset 0xffffc is the last word of the
// 0x100000-byte BAR.
TEST_F(RealKernel, VreadAndVwriteReachAPciBarByItsAddress) {
    expect("edu-id", 4, "Read 0x00000000:0x010000ed\n");
    // The answer 0xedcba987 checked next is the complement of 0x12345678.
    expect("edu-write", 0, "");
    // The liveness register answers the complement of what was written.
    expect("edu-liveness", 4, "Read 0x00000004:0xedcba987\n");
    // All ones from a device that is present and decoding is a value like any other.
    expect("edu-last-word", 4, "Read 0x000ffffc:0xffffffff\n");
}

// 0x100000 is the first offset past the BAR, so together with the read at 0xffffc this pins the
// limit from both sides.
TEST_F(RealKernel, OffsetsOutsideTheBarOrOffWordsAreRefused) {
    expect("edu-beyond", 1, "",
           "vread: offset 0x100000 is beyond the registers of 0000:00:04.0: its BAR 0 has 0x100000 bytes\n");
    expect("edu-unaligned", 1, "",
           "vwrite: offset 0x2 is not a multiple of 4: the registers of 0000:00:04.0 are 32-bit words\n");
}

TEST_F(RealKernel, BadNamesAndTheWrongChoiceOfDevicesSayWhatToDo) {
    expect("edu-in-simulated-run", 1, "",
           "vopen: 0000:00:04.0 names real hardware, and this run reaches simulated devices only: set "
           "VTCR_DEVICES=real to reach it\n");
    expect("no-such-function", 1, "", "vopen: no PCI device 0000:00:09.0: lspci -D lists the addresses there are\n");
    // Two unknown names, one shaped like a real device and one like a simulated one, must end in
    // the same advice.
    const std::string real_names =
        ": vdt status lists the real devices (/dev/vdt/vtNNNNN_pci_crN, /dev/vdt/i2c-N), and a PCI address "
        "(0000:03:00.0) or /dev/i2c-N names one directly; simulated devices need VTCR_DEVICES=sim\n";
    expect("no-such-board", 1, "", "vopen: no real device /dev/vdt/vt23108_pci_cr0" + real_names);
    expect("simulated-name", 1, "", "vopen: no real device hca0" + real_names);
    expect("no-adapter", 1, "",
           "open: no /dev/i2c-7: the adapter does not exist or i2c-dev is not loaded (modprobe i2c-dev); vdt status "
           "lists the adapters there are\n");
}

TEST_F(RealKernel, AnUnprivilegedUserIsToldThatRegistersNeedRoot) {
    expect("edu-as-user", 1, "",
           "vopen: no permission to open /sys/bus/pci/devices/0000:00:04.0/resource0: register access needs root; run "
           "the tool as root\n");
    expect("i2c-as-user", 1, "",
           "open: no permission to open /dev/i2c-0: run the tool as root or as a member of the group that owns it\n");
}

// The expected texts of the two failures are in the stdout argument, unlike the errors of vread
// and vwrite above. The block read and the dword read must give the same four bytes.
TEST_F(RealKernel, I2cMovesTheStubsBytesOverSmbus) {
    expect("byte-write", 0, "");
    expect("byte-read", 0, "ab\n");
    expect("word-write", 0, "");
    expect("word-read", 0, "1234\n");
    expect("block-write", 0, "");
    expect("block-read", 0, "0a0b0c0d\n");
    expect("dword-read", 0, "0a0b0c0d\n");
    expect("no-slave", 1, "I2C read error, slave=0x51: I2C: received NACK from slave\n");
    expect("two-byte-address", 1,
           "I2C read error, slave=0x50: /dev/i2c-0 speaks only SMBus, and it has no transfer to read 1 byte with a "
           "2-byte register address: use an adapter that speaks plain I2C\n");
}

}  // namespace
