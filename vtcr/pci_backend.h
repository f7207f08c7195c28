// The PCI backend: a device's first memory BAR, mapped from sysfs, read and
// written as 32-bit words.
#pragma once

#include <memory>
#include <string>

#include "vtcr/backend.h"

namespace vtcr {

struct PciTarget {
    std::string address;    // "0000:03:00.0"
    std::string label;      // how messages name the device
    int kind = 0;           // a family kind, or VTCR_KIND_PCI_BAR
    uint32_t device_id = 0; // for messages about a family device
    uint32_t cr_space = 0;  // bytes the BAR must have at least; 0 for any
};

// Null with err set (and its sentence) when the BAR cannot be reached.
std::unique_ptr<Backend> open_pci(const PciTarget& target, int& err);

// The errno value (with its sentence) for a BAR that mmap refused with err: a
// locked-down kernel, a driver holding the device. Apart so that tests reach
// what no regular file makes mmap do.
int explain_map_failure(const PciTarget& target, int err);

}  // namespace vtcr
