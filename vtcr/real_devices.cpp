/*
 * Turns the machine's PCI functions and I2C adapters into listed names, and a name back into an
 * open backend. Both directions go through family_functions, which numbers the devices anew on
 * each call, so a listed name leads to the same board only while the devices in sysfs stay the
 * same. open_real parses the name, then builds a PciTarget or opens a bus and hands it to the
 * matching backend.
 */
#include "vtcr/real_devices.h"

#include <cerrno>
#include <map>

#include "devaccess/vtcr.h"
#include "vtcr/failure_text.h"
#include "vtcr/family.h"
#include "vtcr/i2c_backend.h"
#include "vtcr/pci_backend.h"
#include "vtcr/real_names.h"
#include "vtcr/sysfs.h"

namespace vtcr {

namespace {

struct FamilyFunction {
    std::string name;
    std::string address;
    FamilyDevice device;
};

// Each type's devices are numbered from 0 in PCI address order.
std::vector<FamilyFunction> family_functions() {
    std::vector<FamilyFunction> found;
    std::map<uint32_t, uint32_t> next_index;
    for (const PciFunction& f : pci_functions()) {
        const std::optional<FamilyDevice> device = family_device(f.device_id);
        // The shift drops the programming interface: 0x0C0600 becomes 0x0C06. Skipping comes
        // before the count below, so a skipped function uses up no index.
        if (!device || (f.class_code >> 8) != INFINIBAND_CLASS) continue;
        found.push_back({pci_type_index_name(f.device_id, next_index[f.device_id]++), f.address, *device});
    }
    return found;
}

PciTarget family_target(const FamilyFunction& f) {
    PciTarget t;
    t.address = f.address;
    t.label = f.name + " (" + f.address + ")";
    t.kind = f.device.kind;
    t.device_id = f.device.id;
    t.cr_space = f.device.cr_space;
    return t;
}

// A function named by its address is a CR-space device when it is one of the
// family's, else a plain BAR of any size.
PciTarget address_target(const std::string& address) {
    for (const FamilyFunction& f : family_functions())
        if (f.address == address) return family_target(f);
    // A function with a family device id but another class also ends here, because
    // family_functions leaves it out.
    PciTarget t;
    t.address = address;
    t.label = address;
    t.kind = VTCR_KIND_PCI_BAR;
    return t;
}

int unknown_name(const std::string& name) {
    return fail_with(ENOENT,
                     "no real device %s: vdt status lists the real devices (/dev/vdt/vtNNNNN_pci_crN, /dev/vdt/i2c-N), "
                     "and a PCI address (0000:03:00.0) or /dev/i2c-N names one directly; simulated devices need "
                     "VTCR_DEVICES=sim",
                     name.c_str());
}

}  // namespace

std::vector<DeviceEntry> list_real() {
    std::vector<DeviceEntry> entries;
    for (const FamilyFunction& f : family_functions()) entries.push_back({f.name, f.device.kind});
    for (uint32_t bus : i2c_dev_adapters()) entries.push_back({i2c_adapter_name(bus), VTCR_KIND_I2C_ADAPTER});
    return entries;
}

std::unique_ptr<Backend> open_real(const std::string& name, int address_width, int& err) {
    const RealName real = parse_real_name(name);
    switch (real.form) {
    case RealName::PCI_ADDRESS: return open_pci(address_target(real.pci_address), err);
    case RealName::PCI_TYPE_INDEX: {
        // Rebuilding the name from its parsed numbers lets a spelling without /dev/vdt/ match the
        // full names of the list.
        const std::string wanted = pci_type_index_name(real.device_id, real.index);
        for (const FamilyFunction& f : family_functions())
            if (f.name == wanted) return open_pci(family_target(f), err);
        break;
    }
    case RealName::I2C_ADAPTER: {
        std::unique_ptr<I2cBus> bus = open_i2c_dev(real.i2c_bus, err);
        // err already holds the reason from open_i2c_dev; falling through to unknown_name would
        // replace it.
        if (!bus) return nullptr;
        return make_i2c_backend(std::move(bus), address_width, "/dev/i2c-" + std::to_string(real.i2c_bus));
    }
    case RealName::NONE: break;
    }
    err = unknown_name(name);
    return nullptr;
}

}  // namespace vtcr
