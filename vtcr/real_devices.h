// The machine's devices: the family's PCI devices, any PCI function named by
// its address, and the I2C adapters of i2c-dev.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vtcr/backend.h"

namespace vtcr {

// The family's PCI devices (by device id and InfiniBand class) in PCI address
// order, then the I2C adapters by number.
std::vector<DeviceEntry> list_real();

// Null with err set (and its sentence) for a name that is no real device or
// cannot be opened.
std::unique_ptr<Backend> open_real(const std::string& name, int address_width, int& err);

}  // namespace vtcr
