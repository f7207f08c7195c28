#include "fwgen/front/device_table.h"

namespace {

// VT26418 builds for 25418: the two parts share their device id. Which adapters
// are of the new generation is the image layout's fact (hcaimage).
constexpr DeviceType DEVICES[] = {
    {"VT47396", 47396, DeviceKind::SWITCH},
    {"VT23108", 23108, DeviceKind::ADAPTER},
    {"VT25208", 25208, DeviceKind::ADAPTER},
    {"VT25218", 25218, DeviceKind::ADAPTER},
    {"VT24204", 24204, DeviceKind::ADAPTER},
    {"VT25204", 25204, DeviceKind::ADAPTER},
    {"VT25408", 25408, DeviceKind::ADAPTER},
    {"VT25418", 25418, DeviceKind::ADAPTER},
    {"VT25428", 25428, DeviceKind::ADAPTER},
    {"VT25448", 25448, DeviceKind::ADAPTER},
    {"VT25468", 25468, DeviceKind::ADAPTER},
    {"VT25488", 25488, DeviceKind::ADAPTER},
    {"VT26418", 25418, DeviceKind::ADAPTER},
    {"VT26428", 26428, DeviceKind::ADAPTER},
    {"VT26448", 26448, DeviceKind::ADAPTER},
    {"VT26478", 26478, DeviceKind::ADAPTER},
};

}  // namespace

const DeviceType* find_device_type(std::string_view name) {
    for (const DeviceType& d : DEVICES)
        if (name == d.name) return &d;
    return nullptr;
}

const DeviceType* find_device_id(uint32_t id) {
    for (const DeviceType& d : DEVICES)
        if (d.id == id) return &d;
    return nullptr;
}

bool is_adapter(uint32_t id) {
    const DeviceType* d = find_device_id(id);
    return d && d->kind != DeviceKind::SWITCH;
}

bool is_new_generation(uint32_t id) {
    const DeviceType* d = find_device_id(id);
    return d && d->kind == DeviceKind::ADAPTER;
}
