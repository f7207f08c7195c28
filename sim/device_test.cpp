/*
 * Drives a simulated device through its registers and checks the values and error codes returned
 * and the bytes left in the device file. The device tests arm a fault or set up a state, make an
 * access, then compare the result. The state file tests damage a closed file and expect open to
 * refuse it with a telling message. Device state lives in the mapped file, so two Device objects
 * on one path share power, registers and flash.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "devaccess/vtcr.h"
#include "sim/sim_test_fixture.h"

namespace sim::testing {
namespace {

class DeviceTest : public SimTest {
protected:
    // Sends the two unlock cycles, the program command and then the byte itself. It does not wait
    // for the program to finish, so the caller must poll the address before starting another
    // command.
    void amd_program(uint32_t address, uint8_t byte) {
        cycle(0x555, 0xAA);
        cycle(0x2AA, 0x55);
        cycle(0x555, 0xA0);
        cycle(address, byte);
    }
};

TEST_F(DeviceTest, SemaphoreReadTakesItAndWritingZeroReleasesIt) {
    make(adapter_config(25208, "amd-1m"));
    EXPECT_EQ(rd(cr::SEMAPHORE), 0u);
    EXPECT_EQ(rd(cr::SEMAPHORE), 1u);
    uint32_t peeked = 9;
    ASSERT_TRUE(dev->peek(cr::SEMAPHORE, peeked));
    EXPECT_EQ(peeked, 1u);
    wr(cr::SEMAPHORE, 0);
    ASSERT_TRUE(dev->peek(cr::SEMAPHORE, peeked));  // peeking does not take it
    EXPECT_EQ(rd(cr::SEMAPHORE), 0u);
}

TEST_F(DeviceTest, IdWordsAndStrapsAreReadOnlyAndPlainWordsStore) {
    make(adapter_config(24204));
    wr(cr::ADAPTER_ID, 0);
    wr(cr::FLASH_TYPE, 0);
    wr(0x10000, 0xCAFEF00D);
    EXPECT_EQ(rd(cr::ADAPTER_ID), ID_REVISION | 24204);
    EXPECT_EQ(rd(cr::FLASH_TYPE), 1u << 10);
    EXPECT_EQ(rd(0x10000), 0xCAFEF00Du);
    EXPECT_EQ(rd(0x10004), 0u);
    uint32_t v;
    EXPECT_EQ(dev->cr_read(0x10002, v), EINVAL);
    EXPECT_EQ(dev->cr_read(CR_SPACE_SIZE, v), EINVAL);
}

TEST_F(DeviceTest, PowerCutLeavesTheOperationPartialAndFailsEveryAccessUntilPowerOn) {
    make(adapter_config(23108, "amd-4m"));
    setup_gpio();
    // The count is of operations that still complete: the program at 0x10 goes through and the one
    // at 0x11 is cut.
    dev->arm_power_cut(1);
    amd_program(0x10, 0x00);  // completes
    while (flash_word(0x10) >> 24 != 0x00) {}
    cycle(0x555, 0xAA);
    cycle(0x2AA, 0x55);
    cycle(0x555, 0xA0);
    // The last cycle is written out by hand because its return code has to be checked.
    wr(cr::PAR_GW_DATA, 0x00000000);
    uint32_t value = 0;
    EXPECT_EQ(dev->cr_write(cr::PAR_GW_CMD, 0x11 | 0x40000000), EIO);
    // Of the 0x00 being programmed, only the upper four bits were cleared.
    EXPECT_EQ(dev->flash()[0x11], 0x0F);  // some bits programmed
    EXPECT_FALSE(dev->powered());
    EXPECT_EQ(dev->cr_read(0x10000, value), EIO);
    EXPECT_EQ(dev->cr_write(0x10000, 1), EIO);
    uint8_t byte;
    EXPECT_EQ(dev->i2c_read(0x50, 0, 2, &byte, 1), EIO);

    // Another process sees the same dead device; power-on resets the volatile state only.
    Device other;
    ASSERT_TRUE(other.open(path()));
    EXPECT_EQ(other.cr_read(cr::SEMAPHORE, value), EIO);
    dev->poke(cr::SEMAPHORE, 1);
    // Power returns through the other object, yet the reads through dev see it because both map
    // the same file.
    other.power_on();
    EXPECT_EQ(rd(cr::SEMAPHORE), 0u);
    EXPECT_EQ(rd(cr::GPIO_DIR), 0u);
    EXPECT_EQ(dev->flash()[0x10], 0x00);
    EXPECT_EQ(dev->flash()[0x11], 0x0F);
    EXPECT_EQ(dev->state().counters.program_ops, 2u);
}

TEST_F(DeviceTest, PowerCutDuringEraseLeavesTheSectorHalfErased) {
    make(adapter_config(24204, "spi-1m"));
    memset(dev->flash(), 0, 0x20000);
    dev->arm_power_cut(0);
    wr(cr::SPI_INSTRUCTION, 0x06000000);
    wr(cr::SPI_CTRL, 0x40000070);
    rd(cr::SPI_CTRL);
    // Opcode 0xD8 with address 0x010000 erases the sector from 0x10000 to 0x1FFFF. The cut stops
    // it after 0x8000 bytes, so 0x17FFF reads 0xFF while 0x18000 keeps the zero filled in above.
    wr(cr::SPI_INSTRUCTION, 0xD8010000);
    EXPECT_EQ(dev->cr_write(cr::SPI_CTRL, 0x40000050), EIO);
    EXPECT_EQ(dev->flash()[0x10000], 0xFF);
    EXPECT_EQ(dev->flash()[0x17FFF], 0xFF);
    EXPECT_EQ(dev->flash()[0x18000], 0x00);
    EXPECT_EQ(dev->state().counters.erase_ops, 1u);
}

TEST_F(DeviceTest, StuckGatewaysStayBusyAndRunNothing) {
    make(adapter_config(23108, "amd-4m"));
    dev->set_gateway_stuck(true);
    wr(cr::PAR_GW_CMD, 0x20000000);
    // The command field is bits 29 to 31, so a value of 0x20000000 or more means still busy.
    for (int i = 0; i < 10; ++i) EXPECT_GE(rd(cr::PAR_GW_CMD), 0x20000000u);
    dev->set_gateway_stuck(false);
    EXPECT_LT(rd(cr::PAR_GW_CMD), 0x20000000u);

    // Creating a device refuses an existing path, so the old file must go before the second make.
    dev.reset();
    unlink(path().c_str());
    make(switch_config({{0x50, 0x2000}}, 0, true));
    dev->set_gateway_stuck(true);
    uint8_t byte;
    EXPECT_EQ(dev->i2c_read(0x50, 0, 2, &byte, 1), VTCR_EI2C_TIMEOUT);
}

TEST_F(DeviceTest, HeldSemaphoreReadsBusyUntilReleased) {
    make(adapter_config(23108, "amd-4m"));
    dev->set_semaphore_held(true);
    EXPECT_EQ(rd(cr::SEMAPHORE), 1u);
    EXPECT_EQ(rd(cr::SEMAPHORE), 1u);
    dev->set_semaphore_held(false);
    EXPECT_EQ(rd(cr::SEMAPHORE), 0u);
}

// Damages one aspect of a good device file and expects it to be refused.
class StateFileTest : public SimTest {
protected:
    // Each call starts from a fresh good file, so damage does not add up between cases.
    std::string refuse_after(void (*damage)(int fd)) {
        dev.reset();
        unlink(path().c_str());
        make(adapter_config(23108, "amd-1m"));
        // Closed before the damage, since touching a mapping beyond the end of a truncated file
        // would fault.
        dev.reset();
        const int fd = ::open(path().c_str(), O_RDWR);
        damage(fd);
        ::close(fd);
        Device again;
        EXPECT_FALSE(again.open(path()));
        EXPECT_FALSE(again.missing());
        return again.err_text();
    }
};

TEST_F(StateFileTest, ForeignOrDamagedFilesAreRefusedWithTheReason) {
    EXPECT_NE(refuse_after([](int fd) { EXPECT_EQ(pwrite(fd, "NOTADEV!", 8, 0), 8); }).find("magic"),
              std::string::npos);
    EXPECT_NE(refuse_after([](int fd) {
                  const uint32_t version = STATE_VERSION + 1;
                  EXPECT_EQ(pwrite(fd, &version, 4, 8), 4);
              }).find("version"),
              std::string::npos);
    EXPECT_NE(refuse_after([](int fd) { EXPECT_EQ(ftruncate(fd, HEADER_AREA + CR_SPACE_SIZE + 100), 0); })
                  .find("bytes"),
              std::string::npos);
    EXPECT_NE(refuse_after([](int fd) { EXPECT_EQ(ftruncate(fd, 100), 0); }).find("too short"), std::string::npos);
    EXPECT_NE(refuse_after([](int fd) {
                  const int32_t chip = 999;
                  EXPECT_EQ(pwrite(fd, &chip, 4, offsetof(StateHeader, config) + offsetof(DeviceConfig, chip_index)),
                            4);
              }).find("flash part"),
              std::string::npos);
    Device none;
    EXPECT_FALSE(none.open(dir_.file("absent.vtdev")));
    EXPECT_TRUE(none.missing());
}

TEST_F(StateFileTest, CreateNeverOverwritesAnExistingFile) {
    make(adapter_config(23108, "amd-1m"));
    // Marks the existing file; the mark must survive the refused create.
    dev->flash()[0] = 0;
    Device second;
    EXPECT_FALSE(second.create(path(), adapter_config(23108, "amd-1m")));
    EXPECT_EQ(dev->flash()[0], 0);
}

}  // namespace
}  // namespace sim::testing
