/*
 * Lists the devices that the library finds, as text or as one JSON object a line. The library
 * fills a buffer with names, and the main function walks it, printing each name or handing it to
 * the JSON builder. The text form does not open a device; the JSON form opens each one to learn
 * its kind and, where there is an id register, its id.
 */
#include "regtools/vdt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/json_object.h"
#include "devaccess/cr_space.h"
#include "devaccess/device_catalog.h"
#include "devaccess/device_handle.h"
#include "devaccess/vtcr.h"
#include "regtools/regtools_messages.h"

namespace {

constexpr int BUFFER_SIZE = 1024;
constexpr int ALL_KINDS = -1;
// The id sits in the low half of the word: 0x00a0b924 gives 0xb924, which is 47396.
constexpr uint32_t DEVICE_ID_MASK = 0xFFFF;

const char* kind_name(int kind) {
    switch (kind) {
    case VTCR_KIND_ADAPTER_CR: return "adapter";
    case VTCR_KIND_SWITCH_CR: return "switch";
    case VTCR_KIND_I2C_ADAPTER: return "i2c adapter";
    case VTCR_KIND_PCI_BAR: return "pci device";
    }
    return "other";
}

const char* family_name(devaccess::DeviceKind kind) {
    switch (kind) {
    case devaccess::DeviceKind::PARALLEL: return "parallel flash adapter";
    case devaccess::DeviceKind::SPI: return "spi flash adapter";
    case devaccess::DeviceKind::NEW_GENERATION: return "new-generation adapter";
    case devaccess::DeviceKind::OTHER: return "other adapter";
    case devaccess::DeviceKind::SWITCH: return "switch";
    }
    // Reached only by a value without a case above. With no default label, a compiler can warn
    // when a new enumerator is not handled.
    return "other";
}

// What vdt knows of one device: its kind from the library and, for an adapter
// or a switch, the device id in its id register and the catalogue's row.
std::string device_json(const char* name) {
    JsonObject o;
    o.text("device", name).boolean("simulated", vdevice_simulated(name) != 0);
    // Completes the object when there is no id, so that each line keeps the same keys. "kind" must
    // be written before the call. A null error means that the device has no id register to read, a
    // text that something failed.
    auto unknown_id = [&o](const char* error) {
        o.null("device_id").null("part").null("family").null("ports");
        if (error) o.text("error", error);
        else o.null("error");
        return o.str();
    };
    ScopedDevice handle;
    if (!handle.open(name)) {
        o.null("kind");
        return unknown_id(vtcr_strerror(errno));
    }
    const int kind = handle.get()->kind;
    o.text("kind", kind_name(kind));
    const uint32_t id_register = kind == VTCR_KIND_ADAPTER_CR  ? cr::ADAPTER_ID
                                 : kind == VTCR_KIND_SWITCH_CR ? cr::SWITCH_ID
                                                               : 0;
    // Zero marks a kind without an id register, such as an I2C adapter; nothing is read from it.
    if (!id_register) return unknown_id(nullptr);
    unsigned int word = 0;
    if (vread4(handle.get(), id_register, &word) != 4) return unknown_id(vtcr_strerror(errno));
    const uint32_t id = word & DEVICE_ID_MASK;
    o.number("device_id", id).text("part", "VT" + std::to_string(id));
    // An id missing from the catalogue is no error: the id and part are still given, and only
    // family and ports are null.
    if (const devaccess::DeviceInfo* d = devaccess::find_device(id))
        o.text("family", family_name(d->kind)).number("ports", uint64_t(d->ports));
    else
        o.null("family").null("ports");
    o.null("error");
    return o.str();
}

}  // namespace

int vdt_main(int argc, char** argv) {
    const bool json = argc == 3 && strcmp(argv[1], regtools_msg::VDT_JSON) == 0;
    if ((argc != 2 && !json) || strcmp(argv[argc - 1], "status") != 0) {
        printf(regtools_msg::VDT_USAGE, argv[0], argv[0]);
        return 1;
    }
    char buffer[BUFFER_SIZE + 1] = {};
    const int count = vdevices(buffer, BUFFER_SIZE, ALL_KINDS);
    if (count < 0) {
        printf("%s", regtools_msg::LIST_FAILED);
        return 1;
    }
    // Left out in JSON, where a line that is not an object would break a line-by-line parser.
    if (!json) printf(regtools_msg::FOUND, count);
    // The extra NUL past the library's part keeps a miscounted list inside the buffer.
    const char* name = buffer;
    for (int i = 0; i < count && name < buffer + BUFFER_SIZE; ++i) {
        if (json) printf("%s\n", device_json(name).c_str());
        else printf(vdevice_simulated(name) ? regtools_msg::SIMULATED_DEVICE_LINE : regtools_msg::DEVICE_LINE, name);
        // Names lie back to back, each closed by a NUL: from "bus" the step is 4 bytes.
        name += strlen(name) + 1;
    }
    return 0;
}
