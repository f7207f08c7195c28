// Simulated switches for eeburn's in-process tests: created in the test's own
// simulator directory, reached through the device access library like the
// tool reaches them, with every wait on a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/sleep.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "sim/sim_test_support.h"
#include "tests/support/sim_dir.h"
#include "tests/support/switch_image_builder.h"

namespace eeburn {

class SwitchTest : public SimDirTest {
protected:
    void SetUp() override {
        SimDirTest::SetUp();
        set_clock(&clock_);
    }
    void TearDown() override {
        set_clock(nullptr);
        SimDirTest::TearDown();
    }

    // A switch (device 47396) with these EEPROMs, through its gateway or through
    // an I2C adapter; fx3 is its register 0x60010.
    void make_switch(const std::string& name, const std::vector<SwitchEeprom>& eeproms, bool i2c = false,
                     uint32_t fx3 = 0) {
        sim::DeviceConfig c = sim::testing::switch_config({}, fx3, i2c);
        for (const SwitchEeprom& e : eeproms) sim::testing::add_eeprom(c, e.i2c_address, e.size);
        sim::Device d;
        ASSERT_TRUE(d.create(sim::device_file(name), c)) << d.err();
        for (uint32_t i = 0; i < c.eeprom_count; ++i) memset(d.eeprom(int(i)), 0xFF, c.eeproms[i].size);
    }

    std::unique_ptr<sim::Device> device(const std::string& name) {
        auto d = std::make_unique<sim::Device>();
        EXPECT_TRUE(d->open(sim::device_file(name))) << d->err();
        return d;
    }

    // Lays the image's copies into the switch's EEPROMs (the rest erased).
    void load(const std::string& name, const SwitchImage& image, bool both_copies) {
        auto d = device(name);
        const std::vector<std::vector<uint8_t>> bytes = image.eeprom_bytes(both_copies);
        for (size_t i = 0; i < image.eeproms.size(); ++i) {
            const int index = d->find_eeprom(image.eeproms[i].i2c_address);
            ASSERT_GE(index, 0);
            memcpy(d->eeprom(index), bytes[i].data(), bytes[i].size());
        }
    }

    std::vector<uint8_t> eeprom_bits(const std::string& name, uint8_t address) {
        auto d = device(name);
        const int index = d->find_eeprom(address);
        return std::vector<uint8_t>(d->eeprom(index), d->eeprom(index) + d->config().eeproms[index].size);
    }

    VirtualClock clock_;
};

}  // namespace eeburn
