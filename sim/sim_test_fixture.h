// A fixture for the model tests: a small simulated device in a fresh
// directory, and its gateways driven the way a host driver does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/be_words.h"
#include "devaccess/cr_space.h"
#include "sim/device.h"
#include "sim/sim_test_support.h"
#include "tests/support/sim_dir.h"

namespace sim::testing {

class SimTest : public ::testing::Test {
protected:
    // Creates the device in a fresh directory and opens it as dev.
    void make(const DeviceConfig& config) {
        Device creator;
        ASSERT_TRUE(creator.create(path(), config)) << creator.err();
        dev = std::make_unique<Device>();
        ASSERT_TRUE(dev->open(path())) << dev->err();
    }
    std::string path() const { return dir_.file("dev.vtdev"); }

    uint32_t rd(uint32_t address) {
        uint32_t value = 0;
        EXPECT_EQ(dev->cr_read(address, value), 0) << std::hex << address;
        return value;
    }
    void wr(uint32_t address, uint32_t value) { EXPECT_EQ(dev->cr_write(address, value), 0) << std::hex << address; }

    // Parallel gateway.
    void setup_gpio() {
        wr(cr::GPIO_DIR, rd(cr::GPIO_DIR) | 0x70);
        wr(cr::GPIO_MODE0, rd(cr::GPIO_MODE0) & ~0x70u);
        wr(cr::GPIO_MODE1, rd(cr::GPIO_MODE1) & ~0x70u);
    }
    void select_bank(uint32_t bank) {
        wr(cr::GPIO_CLEAR, 0x70);
        wr(cr::GPIO_SET, (bank & 7) << 4);
    }
    // One write cycle in the current bank.
    void cycle(uint32_t address, uint8_t byte) {
        wr(cr::PAR_GW_DATA, uint32_t(byte) << 24);
        wr(cr::PAR_GW_CMD, (address & 0x7FFFF) | 0x40000000);
        int polls = 0;
        while (rd(cr::PAR_GW_CMD) >= 0x20000000) ASSERT_LT(++polls, 100);
    }
    // One gateway read in the current bank.
    uint32_t flash_word(uint32_t address) {
        wr(cr::PAR_GW_CMD, (address & 0x7FFFF) | 0x20000000);
        int polls = 0;
        while (rd(cr::PAR_GW_CMD) >= 0x20000000) EXPECT_LT(++polls, 100);
        return rd(cr::PAR_GW_DATA);
    }
    // SPI gateway: one operation, returns the data register.
    uint32_t spi(uint32_t instr_addr, uint32_t control) {
        wr(cr::SPI_INSTRUCTION, instr_addr);
        wr(cr::SPI_CTRL, control);
        int polls = 0;
        while (rd(cr::SPI_CTRL) & 0x40000000) EXPECT_LT(++polls, 100);
        return rd(cr::SPI_DATA);
    }

    TempDir dir_;
    std::unique_ptr<Device> dev;
};

}  // namespace sim::testing
