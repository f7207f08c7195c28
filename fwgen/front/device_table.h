// The devices the image creator builds for: the catalogue's rows that have a -dev_type name.
#pragma once

#include <cstdint>
#include <string_view>

#include "devaccess/device_catalog.h"

// The device of that exact -dev_type name, or nullptr.
const devaccess::DeviceInfo* find_device_type(std::string_view name);
// Whether the image creator builds an adapter image for the device id.
bool is_adapter(uint32_t id);
