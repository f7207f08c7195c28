#include <cerrno>
#include <cstdio>

#include "fwburn/flash/flash_device.h"
#include "fwburn/flash/flash_kinds.h"
#include "fwburn/flash/flash_messages.h"
#include "hcaimage/new_generation.h"

namespace {

// The flash type field of the serial-flash adapters.
constexpr uint32_t FLASH_TYPE_ADDRESS = 0xF0810;
constexpr unsigned FLASH_TYPE_SHIFT = 10;
constexpr uint32_t FLASH_TYPE_SPI = 1;
const char* const FLASH_TYPE_NAMES[] = {"LPC", "SPI", "XBUS", "EEPROM"};

constexpr uint32_t CORRUPTED_DEVICE_ID = 0xFFFF;

// An adapter whose flash type strap decides whether its SPI gateway has flash behind it.
std::unique_ptr<FlashDevice> detect_spi(DeviceHandle* handle, int ports, MessageSink& out) {
    unsigned int value;
    if (vread4(handle, FLASH_TYPE_ADDRESS, &value) != 4) return nullptr;
    const uint32_t type = (value >> FLASH_TYPE_SHIFT) & 3;
    if (type != FLASH_TYPE_SPI) {
        out.print(fwburn_flash_msg::FLASH_TYPE_UNSUPPORTED, FLASH_TYPE_NAMES[type]);
        return nullptr;
    }
    auto flash = make_spi_flash();
    flash->set_port_count(ports);
    return flash;
}

std::unique_ptr<FlashDevice> detect(DeviceHandle* handle, MessageSink& out) {
    unsigned int value;
    if (vread4(handle, FlashDevice::DEVICE_ID_ADDRESS, &value) != 4) return nullptr;
    const uint32_t dev_id = value & 0xFFFF;
    switch (dev_id) {
    case 23108:
    case 25208: {
        auto flash = make_cfi_flash();
        flash->set_port_count(2);
        return flash;
    }
    case 24204:
    case 25204: return detect_spi(handle, 1, out);
    case CORRUPTED_DEVICE_ID: out.print(fwburn_flash_msg::CORRUPTED_DEVICE_ID, dev_id); [[fallthrough]];
    default:
        // New-generation adapters carry their flash behind the same SPI gateway, and two ports.
        if (is_new_generation_device(dev_id)) return detect_spi(handle, 2, out);
        out.print(fwburn_flash_msg::DEVICE_TYPE_UNSUPPORTED, int(dev_id));
        return nullptr;
    }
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
