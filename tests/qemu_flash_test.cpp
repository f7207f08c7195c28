// A second opinion on the parallel flash driver: fwburn, unchanged, burns
// QEMU's AMD-style CFI flash model (pflash_cfi02), an implementation of the
// public command set written apart from ours and from our simulator's chips.
// The simulated adapter's gateway sends each bus cycle to QEMU over its qtest
// socket (vtsim create --flash-qtest).
//
// The machine runs on TCG with its CPU in an idle loop: the cfi02 erase
// completes on QEMU's virtual clock, which moves only while the machine runs,
// and Debian's QEMU has no qtest accelerator that could step it. The loop
// waits for an interrupt that never comes rather than branching to itself, so
// that each QEMU does not keep a host core busy for nothing.
//
// QEMU's other flash models cannot judge our drivers, and are left out:
// - pflash_cfi01 (Intel-style) overwrites cells on program instead of only
//   clearing bits, and erases on the erase setup cycle before the confirm;
//   besides, its write buffer of 256 bytes is more than our Intel driver takes.
// - m25p80 (SPI) answers the release-from-power-down (RES) instruction only for
//   some of its parts, so our SPI probe, which reads the signature that way,
//   cannot be checked against it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/last_error.h"
#include "sim/platform/local_socket.h"
#include "tests/support/sim_dir.h"

namespace {

const std::string EXAMPLES = std::string(FWSUITE_SOURCE_DIR) + "/examples/";

// The qemu-system-arm on PATH, or "".
std::string find_qemu() {
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/qemu-system-arm";
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// A board of QEMU's with a cfi02 flash.
struct Board {
    const char* machine;
    uint32_t flash_base;
    uint32_t flash_size;   // of its backing file, which the machine requires
    uint32_t sector_size;  // the image is laid out for it
    bool byte_mode;        // an x16 part that the gateway drives by bytes
    bool unlock;           // programs in unlock bypass
};

void PrintTo(const Board& b, std::ostream* os) {
    *os << b.machine << (b.byte_mode ? " -byte_mode" : "") << (b.unlock ? " -unlock" : "");
}

// One QEMU process, ended when the object goes.
class Qemu {
public:
    ~Qemu() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    // Starts the machine with its flash backed by `drive`, listening for qtest on `socket`.
    bool start(const std::string& qemu, const Board& b, const std::string& drive, const std::string& socket,
               const std::string& log, std::string& why) {
        // ARM "1: wfi; b 1b" at 1 MB of RAM, and the CPU started there.
        const std::vector<std::string> args = {
            qemu, "-M", b.machine, "-accel", "tcg", "-display", "none", "-nodefaults", "-monitor", "none",
            "-serial", "none", "-drive", "if=pflash,format=raw,file=" + drive,
            "-device", "loader,addr=0x100000,data=0xeafffffde320f003,data-len=8",
            "-device", "loader,addr=0x100000,cpu-num=0",
            "-qtest", "unix:" + socket + ",server=on,wait=off"};
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            FILE* out = fopen(log.c_str(), "w");
            if (out) {
                dup2(fileno(out), 1);
                dup2(fileno(out), 2);
            }
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The socket appears before the machine is built; QEMU answers once it runs.
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                why = "QEMU ended at start; see " + log;
                return false;
            }
            if (answers(socket)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        why = "QEMU's qtest socket did not answer; see " + log;
        return false;
    }

private:
    // Asks for the guest's byte order, a command that touches no device.
    static bool answers(const std::string& socket_path) {
        sim::LocalSocket socket;
        std::string why, answer;
        if (!socket.connect(socket_path, 60000, why) || !socket.send_all("endianness\n", 11, why)) return false;
        while (answer.find('\n') == std::string::npos)
            if (!socket.receive(answer, why)) return false;
        return answer.rfind("OK", 0) == 0;
    }

    pid_t pid_ = -1;
};

class QemuFlash : public SimDirTest, public testing::WithParamInterface<Board> {
protected:
    RunResult fwburn(std::vector<std::string> args) {
        const Board& b = GetParam();
        std::vector<std::string> all = {"-d", "hca"};
        if (b.byte_mode) all.push_back("-byte_mode");
        if (b.unlock) all.push_back("-unlock");
        all.insert(all.end(), args.begin(), args.end());
        return run("fwburn", all);
    }
    RunResult fwgen(const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> args = {"-fw", EXAMPLES + "vt23108_parallel.fw", "-conf",
                                         EXAMPLES + "vt23108_parallel.ini", "-dev_type", "VT23108",
                                         "-wrimage", out, "-format", "binary",
                                         "-FW._Flash_SectorSize", std::to_string(GetParam().sector_size / 1024)};
        args.insert(args.end(), more.begin(), more.end());
        return run("fwgen", args);
    }
};

// The maintenance commands, a first install without failsafe and a failsafe
// update, all on QEMU's model; the bits of a rewritten word are checked in
// QEMU's backing file too, where our read path cannot have made them up.
TEST_P(QemuFlash, BurnVerifyQueryAndUpdate) {
    const std::string qemu = find_qemu();
    if (qemu.empty()) GTEST_SKIP() << "qemu-system-arm is not installed (scripts/setup.sh installs it)";
    const Board& b = GetParam();
    const std::string drive = file("flash.bin");
    write_file(drive, std::vector<uint8_t>(b.flash_size, 0xFF));
    Qemu machine;
    std::string why;
    ASSERT_TRUE(machine.start(qemu, b, drive, file("qtest.sock"), file("qemu.log"), why)) << why;
    const auto started = std::chrono::steady_clock::now();
    vtsim({"create", "hca", "--dev-id", "23108", "--flash-qtest", format_text("%s@0x%x", file("qtest.sock").c_str(),
                                                                              b.flash_base)});

    RunResult r = fwburn({"cfi"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("[QRY]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[0x0002] hex."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(format_text("  Size:[%8x] bytes", b.sector_size)), std::string::npos) << r.out;

    const uint32_t sector = b.sector_size;  // the second one
    EXPECT_EQ(fwburn({"erase", format_text("0x%x", sector)}).status, 0);
    EXPECT_EQ(fwburn({"rw", format_text("0x%x", sector)}).out, "0xffffffff\n");
    r = fwburn({"ww", format_text("0x%x", sector + 4), "0x12345678"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(fwburn({"rw", format_text("0x%x", sector + 4)}).out, "0x12345678\n");
    const std::vector<uint8_t> backing = read_file(drive);
    ASSERT_EQ(backing.size(), b.flash_size);
    EXPECT_EQ(std::vector<uint8_t>(backing.begin() + sector, backing.begin() + sector + 8),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78}));

    ASSERT_EQ(fwgen(file("old.bin"), {}).status, 0);
    ASSERT_EQ(fwgen(file("new.bin"), {"-FW.Minor Rev ID", "3"}).status, 0);
    r = fwburn({"-i", file("old.bin"), "-nofs", "-guid", "0x0002c90000001000", "-use_image_ps", "-y", "-s", "burn"});
    ASSERT_EQ(r.status, 0) << r.out;
    r = fwburn({"verify"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("FW Image verification succeeded. Image is OK."), std::string::npos) << r.out;
    r = fwburn({"query"});
    EXPECT_NE(r.out.find("FW Version:      1.2.0\n"), std::string::npos) << r.out;

    r = fwburn({"-i", file("new.bin"), "-s", "burn"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(fwburn({"verify"}).status, 0);
    r = fwburn({"query"});
    EXPECT_NE(r.out.find("FW Version:      1.3.0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GUIDs:           0002c90000001000 0002c90000001001"), std::string::npos) << r.out;

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", format_text("%.1f", seconds));
    printf("fwburn's runs on %s took %.1f s\n", testing::PrintToString(b).c_str(), seconds);
}

class QemuBridge : public SimDirTest {};

// A QEMU that is not there, or went away, fails the flash's open instead of
// hanging it; the device's own registers still answer.
TEST_F(QemuBridge, UnreachableFlashModelFailsTheOpen) {
    vtsim({"create", "hca", "--dev-id", "23108", "--flash-qtest", file("none.sock") + "@0xE2000000"});
    const RunResult r = run("fwburn", {"-d", "hca", "rw", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "*** ERROR *** Can't open hca: Transport endpoint is not connected\n");
    const RunResult info = run("vtsim", {"info", "hca"});
    EXPECT_NE(info.out.find("flash: QEMU model at 0xe2000000 over qtest " + file("none.sock") + "\n"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("semaphore: 0x00000000\n"), std::string::npos) << info.out;
}

constexpr uint32_t MB = 1024 * 1024;

// Zynq: a byte-wide part, 64 MB in 128 KB sectors. Musicpal: a 16-bit part
// (8 MB in 64 KB sectors here), which the byte-wide gateway drives in byte mode.
INSTANTIATE_TEST_SUITE_P(Boards, QemuFlash,
                         testing::Values(Board{"xilinx-zynq-a9", 0xE2000000, 64 * MB, 0x20000, false, false},
                                         Board{"xilinx-zynq-a9", 0xE2000000, 64 * MB, 0x20000, false, true},
                                         Board{"musicpal", 0xFE000000, 8 * MB, 0x10000, true, false},
                                         Board{"musicpal", 0xFE000000, 8 * MB, 0x10000, true, true}));

}  // namespace
