#include "vtcr/family.h"

#include "devaccess/device_catalog.h"
#include "devaccess/vtcr.h"

namespace vtcr {

namespace {

// The adapters' registers all lie below 1 MB (device id 0xF0014, flash
// semaphore 0xF03FC); a switch's register set reaches past 0x118000.
constexpr uint32_t ADAPTER_CR = 0x100000;
constexpr uint32_t SWITCH_CR = 0x200000;

}  // namespace

std::optional<FamilyDevice> family_device(uint32_t pci_device_id) {
    const devaccess::DeviceInfo* row = devaccess::find_device(pci_device_id);
    if (!row) return std::nullopt;
    if (row->kind == devaccess::DeviceKind::SWITCH) return FamilyDevice{row->id, VTCR_KIND_SWITCH_CR, SWITCH_CR};
    return FamilyDevice{row->id, VTCR_KIND_ADAPTER_CR, ADAPTER_CR};
}

}  // namespace vtcr
