#include "sim/sim_test_support.h"

#include <cstring>

namespace sim::testing {

DeviceConfig adapter_config(uint32_t dev_id, const char* chip, uint32_t count) {
    DeviceConfig c;
    memset(&c, 0, sizeof(c));
    c.dev_id = dev_id;
    c.device_class = CLASS_ADAPTER;
    c.flash_type = (dev_id == 24204 || dev_id == 25204) ? 1 : NONE;
    c.chip_index = -1;
    c.chip_i2c_address = 0x6C;
    if (chip) {
        c.chip_index = find_chip(chip);
        c.chip_count = count;
        c.flash_size = uint64_t(catalogue_chip(c.chip_index).size) * count;
    }
    return c;
}

DeviceConfig switch_config(std::initializer_list<EepromSpec> eeproms, uint32_t fx3_word, bool i2c_access) {
    DeviceConfig c = adapter_config(47396);
    c.device_class = CLASS_SWITCH;
    c.access = i2c_access ? ACCESS_I2C : ACCESS_PCI;
    c.fx3_word = fx3_word;
    for (const EepromSpec& e : eeproms) c.eeproms[c.eeprom_count++] = {e.address, e.size, 0};
    return c;
}

void SimTest::make(const DeviceConfig& config) {
    Device creator;
    ASSERT_TRUE(creator.create(path(), config)) << creator.err();
    dev = std::make_unique<Device>();
    ASSERT_TRUE(dev->open(path())) << dev->err();
}

uint32_t SimTest::rd(uint32_t address) {
    uint32_t value = 0;
    EXPECT_EQ(dev->cr_read(address, value), 0) << std::hex << address;
    return value;
}

void SimTest::wr(uint32_t address, uint32_t value) { EXPECT_EQ(dev->cr_write(address, value), 0) << std::hex << address; }

void SimTest::setup_gpio() {
    wr(cr::GPIO_DIR, rd(cr::GPIO_DIR) | 0x70);
    wr(cr::GPIO_MODE0, rd(cr::GPIO_MODE0) & ~0x70u);
    wr(cr::GPIO_MODE1, rd(cr::GPIO_MODE1) & ~0x70u);
}

void SimTest::select_bank(uint32_t bank) {
    wr(cr::GPIO_CLEAR, 0x70);
    wr(cr::GPIO_SET, (bank & 7) << 4);
}

void SimTest::cycle(uint32_t address, uint8_t byte) {
    wr(cr::PAR_GW_DATA, uint32_t(byte) << 24);
    wr(cr::PAR_GW_CMD, (address & 0x7FFFF) | 0x40000000);
    int polls = 0;
    while (rd(cr::PAR_GW_CMD) >= 0x20000000) ASSERT_LT(++polls, 100);
}

uint32_t SimTest::flash_word(uint32_t address) {
    wr(cr::PAR_GW_CMD, (address & 0x7FFFF) | 0x20000000);
    int polls = 0;
    while (rd(cr::PAR_GW_CMD) >= 0x20000000) EXPECT_LT(++polls, 100);
    return rd(cr::PAR_GW_DATA);
}

uint32_t SimTest::spi(uint32_t instr_addr, uint32_t control) {
    wr(cr::SPI_INSTRUCTION, instr_addr);
    wr(cr::SPI_CTRL, control);
    int polls = 0;
    while (rd(cr::SPI_CTRL) & 0x40000000) EXPECT_LT(++polls, 100);
    return rd(cr::SPI_DATA);
}

}  // namespace sim::testing
