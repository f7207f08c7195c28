// The behaviour every flash kind inherits, on a flash whose bits live in the
// test: the device is a simulated adapter (for the semaphore), the flash kind
// is a small memory-backed one that records what the common code asks of it.
#include "fwburn/flash/flash_device.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "common/be_words.h"
#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

// One call that reached the command set, logged before its outcome is decided, so refused writes
// are listed too.
struct WriteCall {
    uint32_t address, length;
    bool no_erase, no_verify;
};

// Contents live in mem, while opening, locking and closing use the common code on the simulated
// adapter. A test must set probed before open(), because probe_flash copies it then; the two fail
// flags act on the next call.
class MemoryFlash : public FlashDevice {
public:
    // 4 MB, matching the size get_size() falls back to when the geometry gives none.
    std::vector<uint8_t> mem = std::vector<uint8_t>(0x400000, 0xFF);
    FlashGeometry probed;
    std::vector<WriteCall> writes;
    std::vector<uint32_t> erases;
    std::vector<uint32_t> banks;
    bool bank_fails = false;
    bool write_fails = false;

    // A shift of 30 puts all of mem in bank 0 (0x3FFFFF >> 30 is 0), so tests that ignore banks
    // need no setup for them.
    explicit MemoryFlash(unsigned bank_shift = 30) {
        bank_shift_ = bank_shift;
        // total_size stays 0, which switches off the range check in set_bank_for().
        probed.region_count = 1;
        probed.regions[0] = {0x10000, 64, uint32_t(-0x10000)};
    }
    // Closes while this object is still whole; once the base destructor runs, virtual calls no
    // longer reach this class. The base's own close() then finds the device closed and returns at
    // once.
    ~MemoryFlash() override { close(); }

    bool read4(uint32_t address, uint32_t* word) override {
        if (!is_open()) return fail("Not opened");
        // Going through set_bank_for() lets ordinary reads show up in banks. The bytes are copied
        // unswapped, so the word keeps flash order, as write_word() expects.
        if (!set_bank_for(address)) return false;
        memcpy(word, mem.data() + address, 4);
        return true;
    }
    bool wait_gateway(const char*) override { return true; }
    // Records no register to restore, so close() only has the semaphore to give back.
    bool setup_gpio() override { return true; }
    bool probe_flash() override;
    bool write_cycle(uint32_t, uint8_t) override { return true; }
    bool select_bank(uint32_t bank) override {
        // Logged before the refusal, so a refused bank appears in the list as well.
        banks.push_back(bank);
        return bank_fails ? fail("bank %u refused", bank) : true;
    }
};

// Keeps its own MemoryFlash reference because the base's flash_ is a plain FlashDevice, through
// which mem and the logs cannot be reached.
class RecordingCommandSet : public CommandSet {
public:
    explicit RecordingCommandSet(MemoryFlash& flash) : CommandSet(flash), mem_(flash) {}
    bool write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) override {
        mem_.writes.push_back({address, length, no_erase, no_verify});
        // A refused write leaves mem unchanged and puts its reason in the flash's error text.
        if (mem_.write_fails) return mem_.fail("chip said no at 0x%x", address);
        memcpy(mem_.mem.data() + address, data, length);
        return true;
    }
    bool erase_sector(uint32_t address) override {
        // Only logs the address; the bytes in mem are not set to 0xFF.
        mem_.erases.push_back(address);
        return true;
    }
    bool reset() override { return true; }

private:
    MemoryFlash& mem_;
};

// Defined after RecordingCommandSet because it constructs one. Without a command set, open() would
// fail after probing, and write() and erase_sector() would report the flash as not opened.
bool MemoryFlash::probe_flash() {
    geometry_ = probed;
    command_set_ = std::make_unique<RecordingCommandSet>(*this);
    return true;
}

// The flashes of a test share one adapter, hca, so a semaphore held by one object blocks the
// others until it is released.
class FlashDeviceTest : public SimDirTest {
protected:
    void SetUp() override {
        SimDirTest::SetUp();
        vtsim({"create", "hca", "--dev-id", "23108", "--flash", "amd-4m"});
    }
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    void open(MemoryFlash& flash) { ASSERT_TRUE(flash.open("hca", false, false)) << flash.err(); }
};

TEST_F(FlashDeviceTest, SemaphoreSerialisesOpens) {
    MemoryFlash holder;
    open(holder);

    MemoryFlash second;
    EXPECT_FALSE(second.open("hca", false, false));
    EXPECT_STREQ(second.err(),
                 "Can not obtain Flash semaphore (63). You can run \"fwburn -clear_semaphore -d <device>\" to force "
                 "semaphore unlock. See help for details.");
    EXPECT_FALSE(second.is_open());
    // The failed open must not have released the holder's semaphore.
    MemoryFlash third;
    EXPECT_FALSE(third.open("hca", false, false));

    testing::internal::CaptureStdout();
    // The holder still has the semaphore; forcing merely marks the lock as owned by this object,
    // so its close() will write the release.
    const bool forced = third.open("hca", true, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Taking flash lock even though semaphore is set.\n");
    ASSERT_TRUE(forced) << third.err();
    third.close();  // releases what it forced

    // The holder is still open here. This succeeds because closing the forced flash cleared the
    // semaphore for everyone.
    MemoryFlash after;
    open(after);
}

// A process killed while it holds the semaphore leaves it set; the next one
// is told that its holder is gone and how to clear it, while a holder that
// still runs gets the message it always got.
TEST_F(FlashDeviceTest, ASemaphoreLeftByAKilledProcessIsRecognised) {
    // The child reports through the pipe after its open() has finished, so the parent cannot test
    // the semaphore too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MemoryFlash flash;
        const char ok = flash.open("hca", false, false) ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        pause();  // held until killed
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    // The child is alive and keeps its hold on the owner record, so lock() cannot say the recorded
    // process has ended and gives the general message.
    MemoryFlash second;
    EXPECT_FALSE(second.open("hca", false, false));
    EXPECT_STREQ(second.err(),
                 "Can not obtain Flash semaphore (63). You can run \"fwburn -clear_semaphore -d <device>\" to force "
                 "semaphore unlock. See help for details.");

    kill(child, SIGKILL);
    // Waits until the child is really gone, so that its hold on the owner record has ended before
    // the next open.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    MemoryFlash after_kill;
    // This failed attempt briefly records its own process, then lock() puts the previous one back,
    // so the message can name the child.
    EXPECT_FALSE(after_kill.open("hca", false, false));
    EXPECT_EQ(after_kill.err_text(), "Can not obtain Flash semaphore (63): it was left set by process " +
                                         std::to_string(child) +
                                         ", which ended without releasing it. Run \"fwburn -clear_semaphore -d "
                                         "hca\" to clear it.");

    // Forcing takes over the leftover semaphore, and the destructor at the end of the block
    // releases it. The capture only keeps the warning out of the test output.
    testing::internal::CaptureStdout();
    {
        MemoryFlash clearing;
        EXPECT_TRUE(clearing.open("hca", true, false)) << clearing.err();
    }
    testing::internal::GetCapturedStdout();
    MemoryFlash cleared;
    open(cleared);
    cleared.close();
    // A clean release leaves no owner behind to be blamed later.
    vtsim({"fault", "hca", "semaphore-held", "on"});
    // The semaphore now reads as held, but the clean close emptied the record, so there is no
    // earlier process to name.
    MemoryFlash foreign;
    EXPECT_FALSE(foreign.open("hca", false, false));
    EXPECT_EQ(foreign.err_text().find("left set by process"), std::string::npos) << foreign.err();
}

TEST_F(FlashDeviceTest, OpenFailsForAMissingDevice) {
    MemoryFlash flash;
    EXPECT_FALSE(flash.open("nodevice", false, false));
    // Searching backwards from position 0 makes this a prefix test; the system's reason after it
    // is not compared.
    EXPECT_EQ(flash.err_text().rfind("Can't open device nodevice: ", 0), 0u) << flash.err();
    uint32_t word;
    EXPECT_FALSE(flash.read(0, &word, 4));
    EXPECT_STREQ(flash.err(), "Not opened");
}

// Size and mask come from the first region, except for exactly 8 x 0x2000 followed by 63 x
// 0x10000, which counts as 64 KB sectors. With 31 large sectors instead of 63 the exception does
// not apply, and 0x2000 stays.
TEST_F(FlashDeviceTest, SectorGeometry) {
    const struct {
        std::vector<EraseRegion> regions;
        // total is what the probe reports and flash_size what get_size() returns; they differ only
        // in the last row, where 0 becomes 0x400000.
        uint32_t total, size, mask, flash_size;
    } cases[] = {
        // A bottom boot-block part is handled as 64 KB sectors throughout.
        {{{0x2000, 8, uint32_t(-0x2000)}, {0x10000, 63, uint32_t(-0x10000)}}, 0x400000, 0x10000, 0xFFFF0000, 0x400000},
        {{{0x20000, 32, uint32_t(-0x20000)}}, 0x400000, 0x20000, 0xFFFE0000, 0x400000},
        {{{0x10000, 63, uint32_t(-0x10000)}, {0x2000, 8, uint32_t(-0x2000)}}, 0x400000, 0x10000, 0xFFFF0000, 0x400000},
        {{{0x2000, 8, uint32_t(-0x2000)}, {0x10000, 31, uint32_t(-0x10000)}}, 0x200000, 0x2000, 0xFFFFE000, 0x200000},
        {{{0x10000, 16, uint32_t(-0x10000)}}, 0, 0x10000, 0xFFFF0000, 0x400000},  // unknown size
    };
    for (const auto& c : cases) {
        // Destroyed at the end of each pass, which frees the semaphore for the next row's open.
        MemoryFlash flash;
        flash.probed = {};
        flash.probed.region_count = int(c.regions.size());
        for (size_t i = 0; i < c.regions.size(); ++i) flash.probed.regions[i] = c.regions[i];
        flash.probed.total_size = c.total;
        open(flash);
        EXPECT_EQ(flash.get_sector_size(), c.size);
        EXPECT_EQ(flash.get_sector_mask(), c.mask);
        EXPECT_EQ(flash.get_size(), c.flash_size);
    }
}

TEST_F(FlashDeviceTest, WriteWordRewritesItsSectorOnlyWhenNeeded) {
    MemoryFlash flash;
    flash.probed = {};
    flash.probed.region_count = 2;
    flash.probed.regions[0] = {0x2000, 8, uint32_t(-0x2000)};
    flash.probed.regions[1] = {0x10000, 63, uint32_t(-0x10000)};
    // Neighbouring bytes differ, so a sector written back at the wrong offset would show in the
    // final comparison.
    for (size_t i = 0; i < 0x20000; ++i) flash.mem[i] = uint8_t(i * 7);
    put_be32(flash.mem.data() + 0x11234, 0x5A445A44);
    open(flash);

    // The word already holds this value, so write_word() returns after its first read.
    ASSERT_TRUE(flash.write_word(0x11234, 0x5A445A44)) << flash.err();
    EXPECT_TRUE(flash.writes.empty());
    EXPECT_TRUE(flash.erases.empty());

    const std::vector<uint8_t> before(flash.mem.begin(), flash.mem.begin() + 0x20000);
    // 0x11234 & 0xFFFF0000 gives sector start 0x10000, and the new word goes in at offset 0x1234
    // of the copy read from there.
    ASSERT_TRUE(flash.write_word(0x11234, 0x01020304)) << flash.err();
    ASSERT_EQ(flash.writes.size(), 1u);
    const WriteCall& w = flash.writes[0];
    EXPECT_EQ(w.address, 0x10000u);  // a 64 KB sector even on the boot-block part
    EXPECT_EQ(w.length, 0x10000u);
    EXPECT_FALSE(w.no_erase);
    EXPECT_FALSE(w.no_verify);
    std::vector<uint8_t> expected = before;
    put_be32(expected.data() + 0x11234, 0x01020304);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), flash.mem.begin()));
}

TEST_F(FlashDeviceTest, BankFollowsTheAddress) {
    // A shift of 19 makes 512 KB banks: 0x7FFFC is still in bank 0, 0x80000 starts bank 1 and
    // 0x180000 starts bank 3. The six reads therefore need only three selections.
    MemoryFlash flash(19);
    open(flash);
    uint32_t word;
    for (uint32_t address : {0x0u, 0x4u, 0x7FFFCu, 0x80000u, 0x80004u, 0x180000u}) ASSERT_TRUE(flash.read4(address, &word));
    EXPECT_EQ(flash.banks, (std::vector<uint32_t>{0, 1, 3}));

    // A refused bank leaves the old one current: reading in it selects nothing.
    flash.bank_fails = true;
    EXPECT_FALSE(flash.read4(0x100000, &word));
    EXPECT_STREQ(flash.err(), "bank 2 refused");
    // The refused selection of bank 2 was logged too, so the list is emptied before checking that
    // the next read adds nothing.
    flash.banks.clear();
    EXPECT_TRUE(flash.read4(0x180004, &word));
    EXPECT_TRUE(flash.banks.empty());

    flash.bank_fails = false;
    // Bank 3 is current, so erase_sector() has to select bank 1 before the command set sees the
    // address.
    ASSERT_TRUE(flash.erase_sector(0x80000)) << flash.err();
    EXPECT_EQ(flash.banks, (std::vector<uint32_t>{1}));
    EXPECT_EQ(flash.erases, (std::vector<uint32_t>{0x80000}));
}

TEST_F(FlashDeviceTest, ReadShowsProgressAndChecksAlignment) {
    MemoryFlash flash;
    open(flash);
    put_be32(flash.mem.data() + 8, 0xA1B2C3D4);
    uint8_t buffer[12];
    testing::internal::CaptureStdout();
    ASSERT_TRUE(flash.read(0, buffer, 12, true)) << flash.err();
    // Three words of 12 bytes give 4/12, 8/12 and 12/12, rounded down to 33, 66 and 100; finish()
    // prints the last 100 again.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "000%\b\b\b\b033%\b\b\b\b066%\b\b\b\b100%\b\b\b\b100%");
    EXPECT_EQ(get_be32(buffer + 8), 0xA1B2C3D4u);

    {
        MemoryFlash silent;
        FlashOptions options;
        options.out = &MessageSink::silent();
        // Gives up the semaphore so the silent flash can take it; flash is reopened below for the
        // alignment checks.
        flash.close();
        ASSERT_TRUE(silent.open("hca", false, false, options)) << silent.err();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(silent.read(0, buffer, 12, true));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        silent.close();
        open(flash);
    }

    // Both calls are refused before a word is read, so the buffer stays as it was.
    EXPECT_FALSE(flash.read(2, buffer, 4));
    EXPECT_STREQ(flash.err(), "Address should be 4-bytes aligned.");
    EXPECT_FALSE(flash.read(0, buffer, 6));
    EXPECT_STREQ(flash.err(), "Length should be 4-bytes aligned.");
}

TEST_F(FlashDeviceTest, WritesStayInsideTheFlash) {
    MemoryFlash flash;
    open(flash);
    const uint8_t data[8] = {};
    // 0x3FFFFC + 8 is 0x400004, four bytes past the end.
    EXPECT_FALSE(flash.write(0x3FFFFC, data, 8, false, false));
    EXPECT_STREQ(flash.err(), "Trying to write 8 bytes to address 0x3ffffc, which exceeds flash size (0x400000).");
    // The end is computed in 64 bits; in 32 bits this sum would wrap to 4 and pass the check.
    EXPECT_FALSE(flash.write(0xFFFFFFFC, data, 8, false, false));
    EXPECT_TRUE(flash.writes.empty());
    // Ends exactly at 0x400000, which is still allowed.
    EXPECT_TRUE(flash.write(0x3FFFF8, data, 8, true, false));
}

TEST_F(FlashDeviceTest, WriteWithProgressGoesInPieces) {
    MemoryFlash flash;
    open(flash);
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    LastError err;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(write_with_progress(flash, 0x20000, data.data(), uint32_t(data.size()), true, err)) << err.err();
    // 4096 and 8192 of 10000 bytes round down to 40 and 81 percent, and the last piece holds the
    // remaining 1808.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "000%\b\b\b\b040%\b\b\b\b081%\b\b\b\b100%\b\b\b\b100%");
    ASSERT_EQ(flash.writes.size(), 3u);
    const uint32_t expected[3][2] = {{0x20000, 4096}, {0x21000, 4096}, {0x22000, 1808}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(flash.writes[i].address, expected[i][0]);
        EXPECT_EQ(flash.writes[i].length, expected[i][1]);
        EXPECT_FALSE(flash.writes[i].no_erase || flash.writes[i].no_verify);
    }
    EXPECT_TRUE(std::equal(data.begin(), data.end(), flash.mem.begin() + 0x20000));

    flash.write_fails = true;
    testing::internal::CaptureStdout();
    // With progress off nothing is printed, so the chip's reason reaches the caller only through
    // err.
    EXPECT_FALSE(write_with_progress(flash, 0x20000, data.data(), 8, false, err));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(err.err(), "Flash write failed: chip said no at 0x20000");
}

}  // namespace
