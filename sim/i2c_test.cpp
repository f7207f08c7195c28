/*
 * Exercises the EEPROMs by two routes: the switch's gateway registers, one unit per command, and
 * whole transactions through an I2C adapter. The gateway helpers write the data and control
 * registers, poll until the command field clears and return the status, where 7 is a finished unit
 * and 0 a stop. Results are then compared with the stored EEPROM bytes, the registers and the
 * operation counters.
 */
#include <cstring>

#include "devaccess/vtcr.h"
#include "sim/sim_test_fixture.h"

namespace sim::testing {
namespace {

constexpr uint32_t CMD_READ = 1u << 29;
constexpr uint32_t CMD_WRITE = 2u << 29;
constexpr uint32_t CMD_STOP = 3u << 29;

class EepromGatewayTest : public SimTest {
protected:
    // Runs one gateway command; returns the status field.
    uint32_t command(uint32_t slave, uint32_t cmd, int length, uint32_t data = 0) {
        // Data goes first, because writing the control register runs the unit at once with
        // whatever EE_DATA holds.
        wr(cr::EE_DATA, data);
        wr(cr::EE_GW, cmd | (uint32_t(length - 1) << 22) | slave);
        uint32_t value;
        int polls = 0;
        while ((value = rd(cr::EE_GW)) >> 29) EXPECT_LT(++polls, 100);
        return (value >> 16) & 7;
    }
    // One unit sends the offset, high byte first, then each data byte is a unit of its own. The
    // bytes reach the EEPROM only at the stop, so they must fit in one page to land in sequence.
    void write_bytes(uint32_t slave, uint32_t offset, const std::vector<uint8_t>& bytes) {
        EXPECT_EQ(command(slave, CMD_WRITE, 2, offset << 16), 7u);
        for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(command(slave, CMD_WRITE, 1, uint32_t(bytes[i]) << 24), 7u);
        EXPECT_EQ(command(slave, CMD_STOP, 1), 0u);
    }
    uint32_t read_word(uint32_t slave, uint32_t offset) {
        EXPECT_EQ(command(slave, CMD_WRITE, 2, offset << 16), 7u);
        EXPECT_EQ(command(slave, CMD_READ, 4), 7u);
        // Fetched before the stop, because command overwrites EE_DATA each time and the word would
        // be lost.
        const uint32_t word = rd(cr::EE_DATA);
        command(slave, CMD_STOP, 1);
        return word;
    }
};

TEST_F(EepromGatewayTest, WritesAndReadsTheEepromWithTwoAddressBytes) {
    make(switch_config({{0x50, 0x2000}, {0x51, 0x10000}}, 0x04030A00));
    EXPECT_EQ(rd(cr::SWITCH_ID) & 0xFFFF, 47396u);
    EXPECT_EQ(rd(cr::FX3_EEPROMS), 0x04030A00u);
    write_bytes(0x51, 0x1234, {0xA1, 0xB2, 0xC3, 0xD4});
    EXPECT_EQ(read_word(0x51, 0x1234), 0xA1B2C3D4u);
    EXPECT_EQ(dev->eeprom(1)[0x1234], 0xA1);
    EXPECT_EQ(dev->eeprom(0)[0x1234 & 0x1FFF], 0xFF);
    // An 8 KB part ignores the address bits above its size.
    write_bytes(0x50, 0xE010, {0x55});
    // The offset is masked to the part's size: 0xE010 & 0x1FFF = 0x0010.
    EXPECT_EQ(dev->eeprom(0)[0x0010], 0x55);
}

TEST_F(EepromGatewayTest, PageWriteWrapsInsideThe32BytePage) {
    make(switch_config({{0x50, 0x8000}}, 0));
    // The page is 0x20 to 0x3F: 1 and 2 land at 0x3E and 0x3F, then the counter wraps and 3 and 4
    // land at 0x20 and 0x21.
    write_bytes(0x50, 0x3E, {1, 2, 3, 4});
    EXPECT_EQ(dev->eeprom(0)[0x3E], 1);
    EXPECT_EQ(dev->eeprom(0)[0x3F], 2);
    EXPECT_EQ(dev->eeprom(0)[0x20], 3);
    EXPECT_EQ(dev->eeprom(0)[0x21], 4);
    EXPECT_EQ(dev->eeprom(0)[0x40], 0xFF);
    EXPECT_EQ(dev->state().counters.program_ops, 1u);
}

TEST_F(EepromGatewayTest, PageIsWrittenOnlyAtTheStopNotAtAStartToAnotherSlave) {
    make(switch_config({{0x50, 0x8000}, {0x51, 0x8000}}, 0));
    EXPECT_EQ(command(0x50, CMD_WRITE, 2, 0x0100u << 16), 7u);
    EXPECT_EQ(command(0x50, CMD_WRITE, 1, 0x12u << 24), 7u);
    EXPECT_EQ(command(0x51, CMD_READ, 1), 7u);  // repeated START to the other EEPROM, no STOP before it
    EXPECT_EQ(command(0x51, CMD_STOP, 1), 0u);
    EXPECT_EQ(dev->eeprom(0)[0x100], 0xFF);
    EXPECT_EQ(dev->state().counters.program_ops, 0u);
}

TEST_F(EepromGatewayTest, AbsentSlaveIsNotAcknowledgedUntilTheStop) {
    make(switch_config({{0x50, 0x8000}}, 0));
    EXPECT_EQ(command(0x53, CMD_WRITE, 2, 0), EE_STATUS_NACK);
    // The bus is still active in the write direction, so the gateway sends no new START and the
    // slave number given here has no effect.
    EXPECT_EQ(command(0x50, CMD_WRITE, 1, 0), EE_STATUS_NACK);  // still the failed transaction
    EXPECT_EQ(command(0x50, CMD_STOP, 1), 0u);
    EXPECT_EQ(read_word(0x50, 0), 0xFFFFFFFFu);
}

TEST_F(EepromGatewayTest, StatusFieldCannotBeWrittenAndBusyCommandsAreLost) {
    make(switch_config({{0x50, 0x8000}}, 0));
    wr(cr::EE_GW, 0x70000 | 0x50);
    EXPECT_EQ((rd(cr::EE_GW) >> 16) & 7, 0u);
    wr(cr::EE_DATA, 0);
    wr(cr::EE_GW, CMD_WRITE | (1u << 22) | 0x50);
    wr(cr::EE_GW, CMD_STOP | 0x50);  // lost while the write runs
    while (rd(cr::EE_GW) >> 29) {}
    // Status 7 comes from the write; had the stop run, it would be 0.
    EXPECT_EQ((rd(cr::EE_GW) >> 16) & 7, 7u);
}

TEST_F(EepromGatewayTest, I2cAdapterReachesTheSwitchRegistersAndTheEeproms) {
    make(switch_config({{0x50, 0x8000}}, 0x04030A00, true));
    EXPECT_EQ(dev->handle_kind(), KIND_I2C_ADAPTER);
    uint8_t word[4];
    ASSERT_EQ(dev->i2c_read(0x6C, cr::FX3_EEPROMS, 4, word, 4), 0);
    EXPECT_EQ(get_be32(word), 0x04030A00u);
    const uint8_t page[5] = {9, 8, 7, 6, 5};
    // 9, 8 and 7 fill 0x1D to 0x1F, then 6 and 5 wrap to 0x00 and 0x01.
    ASSERT_EQ(dev->i2c_write(0x50, 0x1D, 2, page, 5), 0);
    uint8_t back[5];
    ASSERT_EQ(dev->i2c_read(0x50, 0x1D, 2, back, 3), 0);
    EXPECT_EQ(memcmp(back, page, 3), 0);
    EXPECT_EQ(dev->eeprom(0)[0x00], 6);  // wrapped
    EXPECT_EQ(dev->i2c_read(0x51, 0, 2, back, 1), VTCR_EI2C_NACK);
    EXPECT_EQ(dev->i2c_write(0x51, 0, 2, page, 1), VTCR_EI2C_NACK);
    // Sequential reads continue at the address counter, with no address phase.
    ASSERT_EQ(dev->i2c_read(0x50, 0, 0, back, 1), 0);
    // The three-byte read left the counter at 0x20, and the refused transfers to 0x51 did not move
    // it.
    EXPECT_EQ(back[0], dev->eeprom(0)[0x1D + 3]);
}

TEST_F(EepromGatewayTest, RegisterWritesOverI2cTakeEffectPerWord) {
    make(switch_config({}, 0, true));
    const uint8_t value[4] = {0x12, 0x34, 0x56, 0x78};
    ASSERT_EQ(dev->i2c_write(0x6C, 0x100, 4, value, 4), 0);
    EXPECT_EQ(dev->reg(0x100), 0x12345678u);
    // Three bytes do not complete a word, so the register keeps its 0.
    ASSERT_EQ(dev->i2c_write(0x6C, 0x104, 4, value, 3), 0);  // a partial word is not written
    EXPECT_EQ(dev->reg(0x104), 0u);
}

}  // namespace
}  // namespace sim::testing
