// What the real backends read from sysfs, under a root that a setting moves:
// $VTCR_SYSFS_ROOT, by default /sys, so that tests can build a tree of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtcr {

std::string sysfs_root();
// <root>/bus/pci/devices/<address>
std::string pci_device_dir(const std::string& address);

struct PciFunction {
    std::string address;  // "0000:03:00.0"
    uint32_t device_id = 0;
    uint32_t class_code = 0;  // 24 bits: base class, subclass, programming interface
};

// The PCI functions there are, in address order; a function whose ids cannot
// be read is left out.
std::vector<PciFunction> pci_functions();

// A hexadecimal attribute ("0x5a44\n"); false when it cannot be read.
bool read_hex_attribute(const std::string& path, uint32_t& value);

// The name of the kernel driver bound to a device directory, empty for none.
std::string bound_driver(const std::string& device_dir);

// The kernel's lockdown mode ("none", "integrity", "confidentiality"), empty
// when the kernel does not say.
std::string lockdown_mode();

// The numbers N of the I2C adapters that i2c-dev gives a /dev/i2c-N, ascending.
std::vector<uint32_t> i2c_dev_adapters();

}  // namespace vtcr
