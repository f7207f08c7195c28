// Builds the configurations of small simulated devices for the model tests,
// the burners' fixtures, the benchmarks, the mutation loops and the fuzz
// targets: a field the state file gains is filled in here once. No test
// framework: the benchmarks and the fuzz targets link it too.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "sim/state_file.h"

namespace sim::testing {

struct EepromSpec {
    uint32_t address;
    uint32_t size;
};

// An adapter with `count` parts of the named chip (none without a chip), or
// a plain register file for an id that no adapter kind has; reached over PCI.
DeviceConfig adapter_config(uint32_t dev_id, const char* chip = nullptr, uint32_t count = 1);
// A switch (device 47396) with these EEPROMs, reached through its gateway or
// through an I2C adapter; fx3_word is its register 0x60010.
DeviceConfig switch_config(std::initializer_list<EepromSpec> eeproms, uint32_t fx3_word = 0, bool i2c_access = false);
// One more EEPROM on the device's bus.
void add_eeprom(DeviceConfig& c, uint32_t address, uint32_t size);

}  // namespace sim::testing
