/*
 * Looks devices up in the shared catalogue; an adapter is a catalogued non-switch device with a
 * build name.
 */
#include "fwgen/front/device_table.h"

const devaccess::DeviceInfo* find_device_type(std::string_view name) { return devaccess::find_build_name(name); }

bool is_adapter(uint32_t id) {
    const devaccess::DeviceInfo* d = devaccess::find_device(id);
    return d && d->build_names[0] && d->kind != devaccess::DeviceKind::SWITCH;
}
