// Builds small simulated devices for the model tests and drives their gateways
// the way a host driver does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/be_words.h"
#include "sim/device.h"
#include "tests/support/sim_dir.h"

namespace sim::testing {

struct EepromSpec {
    uint32_t address;
    uint32_t size;
};

DeviceConfig adapter_config(uint32_t dev_id, const char* chip = nullptr, uint32_t count = 1);
DeviceConfig switch_config(std::initializer_list<EepromSpec> eeproms, uint32_t fx3_word, bool i2c_access = false);

class SimTest : public ::testing::Test {
protected:
    // Creates the device in a fresh directory and opens it as dev.
    void make(const DeviceConfig& config);
    std::string path() const { return dir_.file("dev.vtdev"); }

    uint32_t rd(uint32_t address);
    void wr(uint32_t address, uint32_t value);

    // Parallel gateway.
    void setup_gpio();
    void select_bank(uint32_t bank);
    void cycle(uint32_t address, uint8_t byte);  // one write cycle in the current bank
    uint32_t flash_word(uint32_t address);       // one gateway read in the current bank
    // SPI gateway: one operation, returns the data register.
    uint32_t spi(uint32_t instr_addr, uint32_t control);

    TempDir dir_;
    std::unique_ptr<Device> dev;
};

}  // namespace sim::testing
