// The names of real devices:
//   /dev/vdt/vt23108_pci_cr0   the family's PCI devices: type, "_pci_cr", index
//                              among that type's devices in PCI address order
//   0000:03:00.0               a PCI function by its address, whatever the device
//   /dev/vdt/i2c-0, /dev/i2c-0 an I2C adapter of i2c-dev
// The /dev/vdt/ names may also be given without the prefix. A PCI address and
// /dev/i2c-N cannot be simulated device names, so they always mean hardware.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtcr {

struct RealName {
    enum Form { NONE, PCI_TYPE_INDEX, PCI_ADDRESS, I2C_ADAPTER } form = NONE;
    bool always_real = false;  // a PCI address or /dev/i2c-N
    uint32_t device_id = 0;    // PCI_TYPE_INDEX
    uint32_t index = 0;        // PCI_TYPE_INDEX
    std::string pci_address;   // PCI_ADDRESS, in sysfs' lower-case spelling
    uint32_t i2c_bus = 0;      // I2C_ADAPTER
};

RealName parse_real_name(const std::string& name);

// All of text as a decimal number without sign; false for anything else.
bool decimal_number(std::string_view text, uint32_t& value);

// The listed name of a family device and of an I2C adapter.
std::string pci_type_index_name(uint32_t device_id, uint32_t index);
std::string i2c_adapter_name(uint32_t bus);

}  // namespace vtcr
