// eeburn's machine-readable forms: query and verify as one JSON object each,
// and the list of the switches it serves in text and JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "eeburn/burn/switch_burner.h"

namespace eeburn {

// Where a command read: the image file or the device.
struct JsonSource {
    const char* source;  // "image file" or "device"
    std::string name;    // the file's path or the device's name
    std::string device;  // empty without a device
};

// device_id: the switch's, or the one its image file names; none when unknown.
std::string query_json(const JsonSource& src, const SwitchQuery& q, std::optional<uint32_t> device_id);
std::string verify_json(const JsonSource& src, const SwitchVerify& v, bool ok, const std::string& error);
// The switches of the device catalogue.
void print_supported_switches(bool json);

}  // namespace eeburn
