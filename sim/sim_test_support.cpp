/*
 * Builds zeroed device configurations for an adapter or a switch. The switch builder starts from
 * the adapter one, then overrides its class and access and appends EEPROMs; file offsets stay zero
 * here because StateFile::create assigns them.
 */
#include "sim/sim_test_support.h"

#include <cstring>

#include "sim/catalogue.h"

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
    for (const EepromSpec& e : eeproms) add_eeprom(c, e.address, e.size);
    return c;
}

// The entry lands at index eeprom_count, so callers keep that below MAX_EEPROMS, the length of the
// array.
void add_eeprom(DeviceConfig& c, uint32_t address, uint32_t size) { c.eeproms[c.eeprom_count++] = {address, size, 0}; }

}  // namespace sim::testing
