/*
 * Drives the simulated SPI flash through the adapter's gateway registers and checks what a host
 * would see. Each test creates a fresh device, selects a chip with bank, then issues instructions
 * through spi with one of the control words below. A program or erase needs WREN before it and
 * wait_ready after it, since a busy chip answers status reads alone.
 */
#include <cstring>

#include "sim/sim_test_fixture.h"
#include "sim/spi_chip.h"

namespace sim::testing {
namespace {

// Bit 30 starts the cycle, bit 0 makes it a read and bits 8-10 hold log2 of the byte count: here
// 2, so four bytes. With bit 6 clear the gateway supplies the read instruction itself.
constexpr uint32_t READ_WORD = 0x40000201;
constexpr uint32_t READ_SIGNATURE = 0x40000261;
constexpr uint32_t RDSR = 0x40000061;
constexpr uint32_t WREN = 0x40000070;
constexpr uint32_t SECTOR_ERASE = 0x40000050;
constexpr uint32_t PAGE_PROGRAM_16 = 0x40000440;

class SpiTest : public SimTest {
protected:
    void bank(uint32_t b) { wr(cr::SPI_BANK, b << 30); }
    // Three of the four bytes clocked in are dummies, so the signature sits in the lowest byte.
    uint32_t signature() { return spi(0xAB000000, READ_SIGNATURE) & 0xFF; }
    // RDSR clocks in a single byte, which lands in bits 31-24; a longer read would use up several
    // busy polls at once.
    uint32_t status() { return spi(0x05000000, RDSR) >> 24; }
    void program16(uint32_t address, uint32_t w0, uint32_t w1 = 0xFFFFFFFF, uint32_t w2 = 0xFFFFFFFF,
                   uint32_t w3 = 0xFFFFFFFF) {
        wr(cr::SPI_DATA, w0);
        wr(cr::SPI_DATA + 4, w1);
        wr(cr::SPI_DATA + 8, w2);
        wr(cr::SPI_DATA + 12, w3);
        spi(0x02000000 | address, PAGE_PROGRAM_16);
    }
    int wait_ready() {
        int polls = 0;
        while (status() & 1) ++polls;
        return polls;
    }
};

TEST_F(SpiTest, SignaturesAnswerPerFittedDeviceAndFloatHighElsewhere) {
    make(adapter_config(25204, "spi-1m", 2));
    bank(0);
    EXPECT_EQ(signature(), 0x13u);
    bank(1);
    EXPECT_EQ(signature(), 0x13u);
    bank(2);
    EXPECT_EQ(signature(), 0xFFu);
    EXPECT_EQ(spi(0, READ_WORD), 0xFFFFFFFFu);
    EXPECT_EQ(rd(cr::FLASH_TYPE) >> 10 & 3, 1u);
}

TEST_F(SpiTest, ProgramNeedsWriteEnableAndOnlyClearsBits) {
    make(adapter_config(24204, "spi-2m"));
    bank(0);
    program16(0x100, 0x00000000);
    EXPECT_EQ(spi(0x100, READ_WORD), 0xFFFFFFFFu);
    spi(0x06000000, WREN);
    EXPECT_EQ(status(), 2u);  // write enable latch
    program16(0x100, 0x12345678, 0xF0F0F0F0);
    EXPECT_EQ(wait_ready(), int(spi::PROGRAM_POLLS));
    EXPECT_EQ(status(), 0u);  // latch cleared by the program
    EXPECT_EQ(spi(0x100, READ_WORD), 0x12345678u);
    EXPECT_EQ(spi(0x104, READ_WORD), 0xF0F0F0F0u);
    spi(0x06000000, WREN);
    program16(0x100, 0xFFFFFFFF, 0x0F0F0F0F);
    wait_ready();
    EXPECT_EQ(spi(0x104, READ_WORD), 0x00000000u);
}

TEST_F(SpiTest, CommandsAreIgnoredWhileWriteInProgress) {
    make(adapter_config(24204, "spi-1m"));
    bank(0);
    spi(0x06000000, WREN);
    program16(0x0, 0x11111111);
    spi(0x06000000, WREN);  // ignored: busy
    // The bytes are already programmed, but a busy chip ignores the read and the data line stays
    // high.
    EXPECT_EQ(spi(0x0, READ_WORD), 0xFFFFFFFFu);
    wait_ready();
    EXPECT_EQ(status() & 2, 0u);
    EXPECT_EQ(spi(0x0, READ_WORD), 0x11111111u);
}

TEST_F(SpiTest, PageProgramWrapsInsideThe256BytePage) {
    make(adapter_config(24204, "spi-1m"));
    bank(0);
    spi(0x06000000, WREN);
    // The page offset runs from 0xF8 to 0xFF, then restarts at 0, so the last eight bytes land at
    // 0x100.
    program16(0x1F8, 0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F);
    wait_ready();
    EXPECT_EQ(spi(0x1F8, READ_WORD), 0x00010203u);
    EXPECT_EQ(spi(0x1FC, READ_WORD), 0x04050607u);
    EXPECT_EQ(spi(0x100, READ_WORD), 0x08090A0Bu);  // wrapped to the page start
    EXPECT_EQ(spi(0x200, READ_WORD), 0xFFFFFFFFu);  // next page untouched
}

TEST_F(SpiTest, SectorEraseClears64KOfTheSelectedDevice) {
    make(adapter_config(25204, "spi-1m", 2));
    // A new device is all ones already, so zeros are needed to show which bytes the erase touched.
    memset(dev->flash(), 0, size_t(dev->flash_size()));
    bank(1);
    spi(0xD8000000 | 0x12345, SECTOR_ERASE);  // without write enable: nothing
    EXPECT_EQ(dev->state().counters.erase_ops, 0u);
    spi(0x06000000, WREN);
    spi(0xD8000000 | 0x12345, SECTOR_ERASE);
    EXPECT_GE(wait_ready(), 1);
    const uint8_t* second = dev->flash() + 0x100000;
    EXPECT_EQ(second[0x0FFFF], 0x00);
    EXPECT_EQ(second[0x10000], 0xFF);
    EXPECT_EQ(second[0x1FFFF], 0xFF);
    EXPECT_EQ(second[0x20000], 0x00);
    EXPECT_EQ(dev->flash()[0x10000], 0x00);  // device 0 untouched
}

}  // namespace
}  // namespace sim::testing
