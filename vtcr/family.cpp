#include "vtcr/family.h"

#include "devaccess/vtcr.h"

namespace vtcr {

namespace {

// The adapters' registers all lie below 1 MB (device id 0xF0014, flash
// semaphore 0xF03FC); a switch's register set reaches past 0x118000.
constexpr uint32_t ADAPTER_CR = 0x100000;
constexpr uint32_t SWITCH_CR = 0x200000;

constexpr FamilyDevice FAMILY[] = {
    {23108, VTCR_KIND_ADAPTER_CR, ADAPTER_CR}, {25208, VTCR_KIND_ADAPTER_CR, ADAPTER_CR},
    {25218, VTCR_KIND_ADAPTER_CR, ADAPTER_CR}, {24204, VTCR_KIND_ADAPTER_CR, ADAPTER_CR},
    {25204, VTCR_KIND_ADAPTER_CR, ADAPTER_CR}, {25408, VTCR_KIND_ADAPTER_CR, ADAPTER_CR},
    {25418, VTCR_KIND_ADAPTER_CR, ADAPTER_CR}, {25428, VTCR_KIND_ADAPTER_CR, ADAPTER_CR},
    {25448, VTCR_KIND_ADAPTER_CR, ADAPTER_CR}, {25468, VTCR_KIND_ADAPTER_CR, ADAPTER_CR},
    {25488, VTCR_KIND_ADAPTER_CR, ADAPTER_CR}, {26428, VTCR_KIND_ADAPTER_CR, ADAPTER_CR},
    {26448, VTCR_KIND_ADAPTER_CR, ADAPTER_CR}, {26478, VTCR_KIND_ADAPTER_CR, ADAPTER_CR},
    {43132, VTCR_KIND_SWITCH_CR, SWITCH_CR},   {47396, VTCR_KIND_SWITCH_CR, SWITCH_CR},
};

}  // namespace

const FamilyDevice* family_device(uint32_t pci_device_id) {
    for (const FamilyDevice& d : FAMILY)
        if (d.id == pci_device_id) return &d;
    return nullptr;
}

}  // namespace vtcr
