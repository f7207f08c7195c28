/*
 * Picks the flash class for an adapter from registers read over a short-lived handle. The low 16
 * bits of the adapter id are looked up in the device catalog: a parallel entry gives a CFI flash
 * at once, while the other accepted kinds must also pass the flash type check. The result carries
 * a port count and the device id but is not opened, and null stands for every failure.
 */
#include <cerrno>
#include <cstdio>

#include "devaccess/cr_space.h"
#include "devaccess/device_catalog.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/flash/flash_kinds.h"
#include "fwburn/flash/flash_messages.h"

namespace fwburn {

namespace {

// The flash type strap's values, in order.
const char* const FLASH_TYPE_NAMES[] = {"LPC", "SPI", "XBUS", "EEPROM"};

constexpr uint32_t CORRUPTED_DEVICE_ID = 0xFFFF;

// An adapter whose flash type strap decides whether its SPI gateway has flash behind it.
std::unique_ptr<FlashDevice> detect_spi(DeviceHandle* handle, int ports, MessageSink& out) {
    unsigned int value;
    // A failed register read gives null without a message; only a type that was read and refused
    // is reported.
    if (vread4(handle, cr::FLASH_TYPE, &value) != 4) return nullptr;
    // The mask leaves 0 to 3, so type can index the four FLASH_TYPE_NAMES entries directly.
    const uint32_t type = (value >> cr::FLASH_TYPE_SHIFT) & 3;
    if (type != cr::FLASH_TYPE_SPI) {
        out.print(fwburn_flash_msg::FLASH_TYPE_UNSUPPORTED, FLASH_TYPE_NAMES[type]);
        return nullptr;
    }
    auto flash = make_spi_flash();
    flash->set_port_count(ports);
    return flash;
}

std::unique_ptr<FlashDevice> detect_kind(DeviceHandle* handle, uint32_t dev_id, MessageSink& out) {
    const devaccess::DeviceInfo* device = devaccess::find_device(dev_id);
    if (device && device->kind == devaccess::DeviceKind::PARALLEL) {
        auto flash = make_cfi_flash();
        flash->set_port_count(device->ports);
        return flash;
    }
    // New-generation adapters carry their flash behind the same SPI gateway.
    if (device && (device->kind == devaccess::DeviceKind::SPI || device->kind == devaccess::DeviceKind::NEW_GENERATION))
        return detect_spi(handle, device->ports, out);
    // There is no return here: an uncatalogued 0xFFFF prints the corruption message and then the
    // unsupported one too.
    if (dev_id == CORRUPTED_DEVICE_ID) out.print(fwburn_flash_msg::CORRUPTED_DEVICE_ID, dev_id);
    out.print(fwburn_flash_msg::DEVICE_TYPE_UNSUPPORTED, int(dev_id));
    return nullptr;
}

std::unique_ptr<FlashDevice> detect(DeviceHandle* handle, MessageSink& out) {
    unsigned int value;
    if (vread4(handle, cr::ADAPTER_ID, &value) != 4) return nullptr;
    const uint32_t dev_id = value & 0xFFFF;
    std::unique_ptr<FlashDevice> flash = detect_kind(handle, dev_id, out);
    if (flash) flash->set_device_id(dev_id);
    return flash;
}

}  // namespace

std::unique_ptr<FlashDevice> detect_flash(const char* device, MessageSink& out) {
    ScopedDevice handle;
    if (!handle.open(device)) {
        out.print(fwburn_flash_msg::DETECT_CANT_OPEN, device, vtcr_strerror(errno));
        return nullptr;
    }
    return detect(handle.get(), out);
}

}  // namespace fwburn
