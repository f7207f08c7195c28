// The devices the tools know, one row per device id. Every difference the tools
// make between devices is a column here, so that a new device is one new row and
// no tool switches on a device id of its own.
#pragma once

#include <cstdint>
#include <string_view>

namespace devaccess {

enum class DeviceKind {
    PARALLEL,        // adapter with CFI flash behind the parallel flash gateway
    SPI,             // adapter whose flash type strap may select the SPI gateway
    NEW_GENERATION,  // adapter with SPI flash, whose image starts with a signature and has no failsafe area
    OTHER,           // adapter whose flash the local tools do not drive
    SWITCH,          // switch with EEPROMs behind an EEPROM gateway
};

// How the remote burner reaches the device's memory.
enum class RemoteInterface { NONE, FLASH, I2C };

// The remote burner's algorithm when a failsafe burn is asked for; a plain burn
// serves every device with a remote interface.
enum class RemoteBurn { NONE, PLAIN, ADAPTER_FAILSAFE, SWITCH_FAILSAFE };

struct DeviceInfo {
    uint32_t id;
    DeviceKind kind;
    // The image creator's -dev_type names that build for this id (none: it builds nothing for it).
    const char* build_names[2];
    // The DEVICE_TYPE names of a remote burner's image that stand for this id.
    const char* image_types[2];
    int ports;         // 0 where no local tool serves the device
    int dump_table;    // the register dump's address table; 0 for none
    RemoteInterface remote;
    RemoteBurn failsafe_burn;
    bool ignores_bsn;  // a remote burn leaves its board serial number field alone
};

namespace catalog_rows {
using enum DeviceKind;
constexpr RemoteInterface FLASH = RemoteInterface::FLASH, I2C = RemoteInterface::I2C, NO_REMOTE = RemoteInterface::NONE;
constexpr RemoteBurn PLAIN = RemoteBurn::PLAIN, ADAPTER_FAILSAFE = RemoteBurn::ADAPTER_FAILSAFE,
                     SWITCH_FAILSAFE = RemoteBurn::SWITCH_FAILSAFE, NO_BURN = RemoteBurn::NONE;

// VT26418 builds for 25418: the two parts share their device id. A remote image
// naming VT25204 is burnt as 24204.
inline constexpr DeviceInfo DEVICES[] = {
    // id, kind, -dev_type names, DEVICE_TYPE names, ports, dump table, remote interface, failsafe burn, BSN
    {23108, PARALLEL, {"VT23108"}, {"VT23108"}, 2, 1, FLASH, ADAPTER_FAILSAFE, false},
    {25208, PARALLEL, {"VT25208"}, {"VT25208"}, 2, 2, FLASH, ADAPTER_FAILSAFE, false},
    {25218, OTHER, {"VT25218"}, {"VT25218"}, 0, 0, FLASH, ADAPTER_FAILSAFE, false},
    {24204, SPI, {"VT24204"}, {"VT24204", "VT25204"}, 1, 3, FLASH, ADAPTER_FAILSAFE, false},
    {25204, SPI, {"VT25204"}, {}, 1, 3, FLASH, ADAPTER_FAILSAFE, false},
    {400, OTHER, {}, {}, 0, 4, NO_REMOTE, NO_BURN, false},
    {25408, NEW_GENERATION, {"VT25408"}, {}, 2, 0, NO_REMOTE, NO_BURN, false},
    {25418, NEW_GENERATION, {"VT25418", "VT26418"}, {}, 2, 0, NO_REMOTE, NO_BURN, false},
    {25428, NEW_GENERATION, {"VT25428"}, {}, 2, 0, NO_REMOTE, NO_BURN, false},
    {25448, NEW_GENERATION, {"VT25448"}, {}, 2, 0, NO_REMOTE, NO_BURN, false},
    {25468, NEW_GENERATION, {"VT25468"}, {}, 2, 0, NO_REMOTE, NO_BURN, false},
    {25488, NEW_GENERATION, {"VT25488"}, {}, 2, 0, NO_REMOTE, NO_BURN, false},
    {26428, NEW_GENERATION, {"VT26428"}, {}, 2, 0, NO_REMOTE, NO_BURN, false},
    {26448, NEW_GENERATION, {"VT26448"}, {}, 2, 0, NO_REMOTE, NO_BURN, false},
    {26478, NEW_GENERATION, {"VT26478"}, {}, 2, 0, NO_REMOTE, NO_BURN, false},
    {43132, SWITCH, {}, {"VT43132"}, 1, 0, I2C, PLAIN, true},
    {47396, SWITCH, {"VT47396"}, {"VT47396"}, 1, 5, I2C, SWITCH_FAILSAFE, false},
};
}  // namespace catalog_rows
using catalog_rows::DEVICES;

// Devices that the tools name by their role.
inline constexpr uint32_t VT23108 = 23108;  // the first parallel-flash adapter
inline constexpr uint32_t VT47396 = 47396;  // the switch whose EEPROM image the image creator builds

// The row of a device id, or nullptr.
constexpr const DeviceInfo* find_device(uint32_t id) {
    for (const DeviceInfo& d : DEVICES)
        if (d.id == id) return &d;
    return nullptr;
}

// The row that the image creator's -dev_type name builds for, or nullptr.
constexpr const DeviceInfo* find_build_name(std::string_view name) {
    for (const DeviceInfo& d : DEVICES)
        for (const char* n : d.build_names)
            if (n && name == n) return &d;
    return nullptr;
}

// The row that a remote image's DEVICE_TYPE name stands for, or nullptr.
constexpr const DeviceInfo* find_image_type(std::string_view name) {
    for (const DeviceInfo& d : DEVICES)
        for (const char* n : d.image_types)
            if (n && name == n) return &d;
    return nullptr;
}

// Walks the rows itself rather than through find_device: a pointer compared with null is not a
// constant expression in every build (the sanitized one instruments it), and the check below must be.
constexpr bool is_kind(uint32_t id, DeviceKind kind) {
    for (const DeviceInfo& d : DEVICES)
        if (d.id == id) return d.kind == kind;
    return false;
}

// The roles above must name rows of their kind.
static_assert(is_kind(VT23108, DeviceKind::PARALLEL) && is_kind(VT47396, DeviceKind::SWITCH));

}  // namespace devaccess
