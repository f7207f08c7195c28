// The devices the image creator builds for, by their -dev_type names.
#pragma once

#include <cstdint>
#include <string_view>

enum class DeviceKind { SWITCH, ADAPTER };

struct DeviceType {
    const char* name;
    uint32_t id;
    DeviceKind kind;
};

constexpr uint32_t SWITCH_DEVICE_ID = 47396;

// The entry of that exact name, or nullptr.
const DeviceType* find_device_type(std::string_view name);
// By device id; nullptr for an id no entry has.
const DeviceType* find_device_id(uint32_t id);
bool is_adapter(uint32_t id);
