/*
 * Drives simulated parallel flash parts with write cycles and word reads, and checks both what the
 * bus answers and what ends up in the stored array. Each test builds a device around a catalogue
 * part, sends a command sequence, polls until the chip is done and then looks at the array or the
 * operation counters. A read of a busy chip uses up one of its status polls, so the number and
 * order of reads matter in these tests.
 */
#include <cstring>

#include "sim/cfi_chip.h"
#include "sim/sim_test_fixture.h"

namespace sim::testing {
namespace {

class CfiTest : public SimTest {
protected:
    // The GPIO lines must be set up before the bank is selected, since a line that is not an
    // output counts as low.
    void make_chip(const char* chip) {
        make(adapter_config(23108, chip));
        setup_gpio();
        select_bank(0);
    }
    // Each call is a full word read and so costs one poll while the chip is busy. The lowest
    // address is in the top byte: for 0x1001 the word at 0x1000 is shifted right by 16.
    uint8_t byte_at(uint32_t address) { return uint8_t(flash_word(address & ~3u) >> (24 - 8 * (address & 3))); }
    // The default unlock addresses suit byte-wide parts; an x16 part in byte mode needs 0xAAA and
    // 0x555.
    void amd_program(uint32_t address, uint8_t byte, uint32_t u1 = 0x555, uint32_t u2 = 0x2AA) {
        cycle(u1, 0xAA);
        cycle(u2, 0x55);
        cycle(u1, 0xA0);
        cycle(address, byte);
    }
    // Only the last of the six cycles carries the sector address, and any address inside the
    // sector will do.
    void amd_erase(uint32_t address) {
        cycle(0x555, 0xAA);
        cycle(0x2AA, 0x55);
        cycle(0x555, 0x80);
        cycle(0x555, 0xAA);
        cycle(0x2AA, 0x55);
        cycle(address, 0x30);
    }
    // Reads until the chip stops answering with status; returns the polls that showed status.
    int polls_until(uint32_t address, uint8_t expected) {
        // The limit of 50 ends the loop when the byte never appears; callers that ignore the
        // result depend on their later array checks to notice.
        int polls = 0;
        while (byte_at(address) != expected && polls < 50) ++polls;
        return polls;
    }
    // Direct access to the array, which neither uses up a poll nor depends on the chip's mode.
    uint8_t* bits() { return dev->flash(); }
};

struct QueryCase {
    const char* chip;
    uint32_t command_set;
    uint32_t size_log2;
    uint32_t buffer_log2;
    uint32_t regions;
    uint32_t first_count;
    uint32_t first_units;  // sector size / 256
};

TEST_F(CfiTest, QueryTablesCarryTheGeometryOfEachPart) {
    const QueryCase cases[] = {
        {"amd-4m", 2, 22, 0, 1, 64, 0x100},         {"amd-4m-bb", 2, 22, 0, 2, 8, 0x20},
        {"amd-1m", 2, 20, 0, 1, 16, 0x100},         {"intel-4m", 1, 22, 5, 1, 32, 0x200},
        {"intel-1m-nobuf", 1, 20, 0, 1, 16, 0x100}, {"intel-4m-buf64", 1, 22, 6, 1, 32, 0x200},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.chip);
        // The previous device is released and its file removed first, so that every part starts
        // from a newly created one.
        dev.reset();
        unlink(path().c_str());
        make_chip(c.chip);
        // To an Intel-style part 0xFF means read array; an AMD-style part takes it as a stray
        // cycle that only restarts the unlock sequence.
        cycle(0x55, 0xFF);
        cycle(0x55, 0x98);
        EXPECT_EQ(flash_word(0x10) >> 8, 0x515259u);  // "QRY"
        EXPECT_EQ(byte_at(0x13), c.command_set);
        EXPECT_EQ(byte_at(0x27), c.size_log2);
        EXPECT_EQ(byte_at(0x2A), c.buffer_log2);
        EXPECT_EQ(byte_at(0x2C), c.regions);
        // The table stores the sector count minus one and the size in units of 256 bytes: 64
        // sectors of 64 KB read as 63 and 0x100.
        EXPECT_EQ(byte_at(0x2D) | (byte_at(0x2E) << 8), c.first_count - 1);
        EXPECT_EQ(byte_at(0x2F) | (byte_at(0x30) << 8), c.first_units);
        const uint32_t ext = byte_at(0x15);
        EXPECT_EQ(byte_at(ext), 'P');
        EXPECT_EQ(byte_at(ext + 1), 'R');
        EXPECT_EQ(byte_at(ext + 2), 'I');
        if (c.regions == 2) {
            // The second region of the boot block part has 63 sectors of 64 KB, hence 62 and
            // 0x100.
            EXPECT_EQ(byte_at(0x31) | (byte_at(0x32) << 8), 62u);
            EXPECT_EQ(byte_at(0x33) | (byte_at(0x34) << 8), 0x100u);
        }
        // Leaving the query returns to the array.
        cycle(0x555, c.command_set == 2 ? 0xF0 : 0xFF);
        EXPECT_EQ(flash_word(0x10), 0xFFFFFFFFu);
    }
}

TEST_F(CfiTest, X16PartInByteModeAnswersTheQueryOnEverySecondByte) {
    make_chip("amd-4m-x16");
    // Byte address 0x55 is word 0x2A to this part: no query there.
    cycle(0x55, 0x98);
    EXPECT_EQ(flash_word(0x20), 0xFFFFFFFFu);
    cycle(0xAA, 0xFF);
    cycle(0xAA, 0x98);
    EXPECT_NE(flash_word(0x10) >> 8, 0x515259u);  // no "QRY" at 0x10..0x12
    // CFI address n answers at byte 2n and odd bytes are zero, so 0x10 and 0x11 appear at bytes
    // 0x20 and 0x22.
    EXPECT_EQ(flash_word(0x20), 0x51005200u);                // Q . R .
    EXPECT_EQ(byte_at(0x24), 'Y');
    EXPECT_EQ(byte_at(0x26), 2u);  // command set at CFI 0x13
}

TEST_F(CfiTest, AmdProgramShowsDataPollingThenOnlyClearsBits) {
    make_chip("amd-4m");
    amd_program(0x1001, 0x5A);
    // Busy: DQ7 is the complement of the programmed bit 7 and DQ6 toggles.
    const uint8_t first = byte_at(0x1001);
    const uint8_t second = byte_at(0x1001);
    EXPECT_EQ(first & 0x80, 0x80);  // 0x5A has bit 7 clear
    EXPECT_NE(first & 0x40, second & 0x40);
    // Two of the three program polls went to the reads above, which leaves one.
    EXPECT_EQ(polls_until(0x1001, 0x5A), 1);
    EXPECT_EQ(bits()[0x1001], 0x5A);
    // A second program cannot set bits again.
    amd_program(0x1001, 0xA5);
    polls_until(0x1001, 0x00);
    // Programming ANDs into the array: 0x5A & 0xA5 is 0.
    EXPECT_EQ(bits()[0x1001], 0x00);
    EXPECT_EQ(dev->state().counters.program_ops, 2u);
}

TEST_F(CfiTest, AmdIgnoresBrokenOrMisaddressedSequences) {
    make_chip("amd-4m");
    // Wrong second unlock address, missing unlock, and the byte-mode addresses of an x16 part.
    cycle(0x555, 0xAA);
    cycle(0x2AB, 0x55);
    cycle(0x555, 0xA0);
    cycle(0x2000, 0x00);
    cycle(0x555, 0xA0);
    cycle(0x2001, 0x00);
    // A byte-wide part decodes 11 address bits, so 0xAAA arrives as 0x2AA and the first unlock
    // cycle does not match.
    amd_program(0x2002, 0x00, 0xAAA, 0x555);
    // One word covers the targets of all three attempts, 0x2000 to 0x2002.
    EXPECT_EQ(get_be32(bits() + 0x2000), 0xFFFFFFFFu);
    EXPECT_EQ(dev->state().counters.program_ops, 0u);
}

TEST_F(CfiTest, X16PartProgramsOnlyWithByteModeAddresses) {
    make_chip("amd-4m-x16");
    amd_program(0x100, 0x00);
    EXPECT_EQ(bits()[0x100], 0xFF);
    amd_program(0x100, 0x00, 0xAAA, 0x555);
    polls_until(0x100, 0x00);
    EXPECT_EQ(bits()[0x100], 0x00);
}

TEST_F(CfiTest, AmdSectorEraseClearsOneSectorAndReportsBusy) {
    make_chip("amd-4m");
    // Zeroes the sector plus four bytes on either side, so that an erase reaching too far shows up
    // in the neighbours.
    memset(bits() + 0x10000 - 4, 0x00, 0x10000 + 8);
    amd_erase(0x10004);
    EXPECT_EQ(flash_word(0x10000) & 0x80808080u, 0u);  // DQ7 = 0 while erasing
    // The word read above used the only erase poll, so the array answers at once.
    EXPECT_EQ(polls_until(0x10000, 0xFF), 0);
    for (uint32_t i = 0; i < 0x10000; ++i) ASSERT_EQ(bits()[0x10000 + i], 0xFF) << i;
    EXPECT_EQ(get_be32(bits() + 0xFFFC), 0u);
    EXPECT_EQ(get_be32(bits() + 0x20000), 0u);
    EXPECT_EQ(dev->state().counters.erase_ops, 1u);
}

TEST_F(CfiTest, BootBlockEraseAtZeroClearsOnlyTheFirst8K) {
    make_chip("amd-4m-bb");
    memset(bits(), 0x00, 0x10000);
    amd_erase(0);
    polls_until(0, 0xFF);
    // 0x1FFF is the last byte of the first 8 KB sector and 0x2000 the first byte of the next.
    EXPECT_EQ(bits()[0x1FFF], 0xFF);
    EXPECT_EQ(bits()[0x2000], 0x00);
}

TEST_F(CfiTest, AmdUnlockBypassProgramsWithOneCycleUntilLeft) {
    make_chip("amd-4m");
    cycle(0x555, 0xAA);
    cycle(0x2AA, 0x55);
    cycle(0x555, 0x20);
    // Bypass outlasts each programmed byte, so 0xA0 works here without unlock cycles.
    cycle(0x555, 0xA0);
    cycle(0x10, 0x12);
    polls_until(0x10, 0x12);
    cycle(0x555, 0xF0);  // not understood in bypass: still bypassing
    cycle(0x555, 0xA0);
    cycle(0x11, 0x34);
    polls_until(0x11, 0x34);
    cycle(0x555, 0x90);
    cycle(0x2AA, 0x00);
    cycle(0x555, 0xA0);  // bypass left: a lone program command does nothing
    cycle(0x12, 0x00);
    EXPECT_EQ(get_be32(bits() + 0x10), 0x1234FFFFu);
}

TEST_F(CfiTest, IntelByteProgramAndEraseReportThroughTheStatusRegister) {
    make_chip("intel-1m-nobuf");
    cycle(0x20, 0x40);
    cycle(0x20, 0x3C);
    EXPECT_EQ(byte_at(0x20) & 0x80, 0);  // busy
    // Starts at 1 because the busy read above was already a poll.
    int polls = 1;
    while (!(byte_at(0x20) & 0x80)) ++polls;
    EXPECT_EQ(polls, int(cfi::PROGRAM_POLLS));
    EXPECT_EQ(byte_at(0x21), 0x80);  // still status mode, at any address
    cycle(0x555, 0xFF);
    EXPECT_EQ(flash_word(0x20), 0x3CFFFFFFu);

    cycle(0x20, 0x20);
    cycle(0x20, 0xD0);
    while (!(byte_at(0) & 0x80)) {}
    EXPECT_EQ(byte_at(0) & 0x3E, 0);
    EXPECT_EQ(bits()[0x20], 0xFF);
}

TEST_F(CfiTest, IntelCommandSequenceErrorsStickUntilCleared) {
    make_chip("intel-1m-nobuf");
    cycle(0x0, 0x20);
    cycle(0x0, 0xFF);  // erase not confirmed
    // Both error bits together report a bad command sequence. Read array (0xFF) leaves them set,
    // as the status read by 0x70 shows; only 0x50 clears them.
    EXPECT_EQ(byte_at(0) & 0x30, 0x30);
    cycle(0x0, 0xFF);
    cycle(0x0, 0x70);
    EXPECT_EQ(byte_at(0) & 0x30, 0x30);
    cycle(0x0, 0x50);
    EXPECT_EQ(byte_at(0), 0x80);
    cycle(0x0, 0xE8);  // no write buffer on this part: ignored
    cycle(0x0, 0xFF);
    EXPECT_EQ(flash_word(0), 0xFFFFFFFFu);
    EXPECT_EQ(dev->state().counters.erase_ops, 0u);
}

TEST_F(CfiTest, IntelBufferedProgramWritesTheWholeBufferOnConfirm) {
    make_chip("intel-4m");
    cycle(0x40, 0xE8);
    EXPECT_EQ(byte_at(0x40) & 0x80, 0x80);  // buffer available
    // The count is sent as bytes minus one, so 31 announces 32 bytes.
    cycle(0x40, 31);
    for (uint32_t k = 0; k < 32; ++k) cycle(0x40 + k, uint8_t(k));
    EXPECT_EQ(bits()[0x41], 0xFF);  // nothing before the confirm
    cycle(0x40, 0xD0);
    while (!(byte_at(0x40) & 0x80)) {}
    cycle(0x40, 0xFF);
    for (uint32_t k = 0; k < 32; ++k) EXPECT_EQ(bits()[0x40 + k], k);
    // The whole buffer counts as one program operation, and so as one step towards an armed power
    // cut.
    EXPECT_EQ(dev->state().counters.program_ops, 1u);

    // A count above the buffer, or a byte outside the buffer window, is refused.
    cycle(0x80, 0xE8);
    // 32 would mean 33 bytes, one more than the buffer holds.
    cycle(0x80, 32);
    EXPECT_EQ(byte_at(0x80) & 0x30, 0x30);
    cycle(0x80, 0x50);
    cycle(0x80, 0xE8);
    cycle(0x80, 1);
    cycle(0x80, 0x00);
    // The window opened at 0x80 ends at 0x9F.
    cycle(0xA0, 0x00);
    EXPECT_EQ(byte_at(0x80) & 0x30, 0x30);
    cycle(0x80, 0xFF);
    EXPECT_EQ(flash_word(0x80), 0xFFFFFFFFu);
}

TEST_F(CfiTest, BankLinesComeFromTheGpioRegisters) {
    make(adapter_config(23108, "amd-4m"));
    // GPIO lines not yet outputs: every bank selection reaches bank 0.
    select_bank(3);
    amd_program(0x10, 0x00);
    polls_until(0x10, 0x00);
    EXPECT_EQ(bits()[0x10], 0x00);
    setup_gpio();
    select_bank(3);
    amd_program(0x10, 0x00);
    polls_until(0x10, 0x00);
    // A bank spans 0x80000 bytes, so offset 0x10 of bank 3 is at 0x180010 in the array.
    EXPECT_EQ(bits()[3 * 0x80000 + 0x10], 0x00);
    select_bank(7);
    EXPECT_EQ(dev->parallel_bank(), 7u);
    wr(cr::GPIO_MODE0, 0x40);  // line 6 taken by another function
    EXPECT_EQ(dev->parallel_bank(), 3u);
}

TEST_F(CfiTest, GatewayShowsReadDataOnlyWhenDoneAndDropsCommandsWhileBusy) {
    make_chip("amd-4m");
    bits()[0x100] = 0x11;
    wr(cr::PAR_GW_DATA, 0xDEADBEEF);
    wr(cr::PAR_GW_CMD, 0x100 | 0x20000000);
    // Checked before any poll of the command register, while the old data must still be there.
    EXPECT_EQ(rd(cr::PAR_GW_DATA), 0xDEADBEEFu);
    wr(cr::PAR_GW_CMD, 0x200 | 0x20000000);  // lost: the gateway is busy
    EXPECT_GE(rd(cr::PAR_GW_CMD), 0x20000000u);
    EXPECT_LT(rd(cr::PAR_GW_CMD), 0x20000000u);
    EXPECT_EQ(rd(cr::PAR_GW_DATA), 0x11FFFFFFu);
}

TEST_F(CfiTest, ScratchpadProgramsOneWordOfTheCurrentBank) {
    make_chip("amd-4m");
    select_bank(1);
    // The data word goes in first, because the write to the register below it starts the program.
    wr(cr::SCRATCHPAD + 4, 0x12345678);
    wr(cr::SCRATCHPAD, 0x40180000 | 0x204);
    int polls = 0;
    while (rd(cr::SCRATCHPAD) > 0x1FFFFFFF) ++polls;
    EXPECT_GT(polls, 0);
    EXPECT_EQ(get_be32(bits() + 0x80204), 0x12345678u);
}

}  // namespace
}  // namespace sim::testing
