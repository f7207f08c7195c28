// The devices of the family as they appear on the PCI bus: the decimal device
// ids of the device catalogue are their PCI device ids.
#pragma once

#include <cstdint>
#include <optional>

namespace vtcr {

struct FamilyDevice {
    uint32_t id;
    int kind;           // VTCR_KIND_ADAPTER_CR or VTCR_KIND_SWITCH_CR
    uint32_t cr_space;  // bytes of CR-space the tools address; a smaller BAR 0 is not the CR-space
};

// The family device of a PCI device id, none for a device outside the family.
std::optional<FamilyDevice> family_device(uint32_t pci_device_id);

// PCI class of an InfiniBand controller (base class 0x0C, subclass 0x06), the
// class code's upper 16 bits.
constexpr uint32_t INFINIBAND_CLASS = 0x0C06;

}  // namespace vtcr
