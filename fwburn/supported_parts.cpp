/*
 * Lists what fwburn can drive by walking the device catalogue, then the CFI command sets, then the
 * SPI signature range. Text rows are printed as they are met, while JSON rows gather in two arrays
 * that go out together as the last step. flash_of decides which adapters appear at all, and
 * image_of names the image form of those that do.
 */
#include "fwburn/supported_parts.h"

#include <cstdio>
#include <string>

#include "common/json_object.h"
#include "devaccess/device_catalog.h"
#include "fwburn/flash/flash_parts.h"
#include "fwburn/flash/spi_flash.h"
#include "fwburn/messages.h"

namespace fwburn {

namespace {

using devaccess::DeviceKind;

// The flash and image form of an adapter whose flash fwburn drives; null for the others.
const char* flash_of(DeviceKind kind) {
    // OTHER and SWITCH break out to the null return, which makes print_supported_parts leave the
    // adapter out.
    switch (kind) {
    case DeviceKind::PARALLEL: return "parallel";
    case DeviceKind::SPI:
    case DeviceKind::NEW_GENERATION: return "spi";
    case DeviceKind::OTHER:
    case DeviceKind::SWITCH: break;
    }
    return nullptr;
}

const char* image_of(DeviceKind kind) { return kind == DeviceKind::NEW_GENERATION ? "new-generation" : "failsafe"; }

// Banks count from 0, so the number of devices is the highest bank plus one.
constexpr uint32_t SPI_DEVICES = SerialSpiFlash::MAX_BANK + 1;

}  // namespace

void print_supported_parts(bool json) {
    JsonArray adapters, parts;
    if (!json) {
        fputs(fwburn_msg::SUPPORTED_ADAPTERS, stdout);
        printf(fwburn_msg::SUPPORTED_ADAPTER_HEADER, "PART", "DEVICE ID", "FLASH", "IMAGE", "PORTS");
    }
    for (const devaccess::DeviceInfo& d : devaccess::DEVICES) {
        const char* flash = flash_of(d.kind);
        if (!flash) continue;
        // The part name is built from the decimal id: 23108 gives "VT23108".
        const std::string part = "VT" + std::to_string(d.id);
        if (json)
            adapters.add(JsonObject()
                             .text("part", part)
                             .number("device_id", d.id)
                             .text("flash", flash)
                             .text("image", image_of(d.kind))
                             .number("ports", uint64_t(d.ports))
                             .str());
        else
            printf(fwburn_msg::SUPPORTED_ADAPTER_ROW, part.c_str(), d.id, flash, image_of(d.kind), d.ports);
    }
    if (!json) fputs(fwburn_msg::SUPPORTED_PARTS, stdout);
    for (const CfiCommandSetRow& c : CFI_COMMAND_SETS) {
        if (json)
            parts.add(JsonObject()
                          .text("kind", "parallel")
                          .number("cfi_command_set", c.id)
                          .text("style", c.style)
                          .number("max_write_buffer", CFI_MAX_WRITE_BUFFER)
                          .str());
        else
            printf(fwburn_msg::SUPPORTED_CFI_ROW, c.id, c.style, CFI_MAX_WRITE_BUFFER);
    }
    // The counter is wider than the uint8_t signature, so stepping past a last signature of 0xff
    // could not wrap to 0 and loop forever.
    for (unsigned s = SPI_SIGNATURE_FIRST; s <= SPI_SIGNATURE_LAST; ++s) {
        // The size is in bytes. JSON reports it unchanged, while the text row divides by 1024, so
        // 524288 shows as 512.
        const uint32_t size = spi_device_size(uint8_t(s));
        if (json)
            parts.add(JsonObject()
                          .text("kind", "spi")
                          .number("signature", s)
                          .number("device_size", size)
                          .number("max_devices", SPI_DEVICES)
                          .number("sector_size", SerialSpiFlash::SECTOR_SIZE)
                          .str());
        else
            printf(fwburn_msg::SUPPORTED_SPI_ROW, s, size / 1024, SPI_DEVICES, SerialSpiFlash::SECTOR_SIZE / 1024);
    }
    // Both arrays are already serialized, so they go in raw; as text they would become quoted
    // strings.
    if (json) printf("%s\n", JsonObject().raw("adapters", adapters.str()).raw("flash_parts", parts.str()).str().c_str());
}

}  // namespace fwburn
