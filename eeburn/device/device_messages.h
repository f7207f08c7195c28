// The texts of eeburn's device layer, in one place. They are part of the
// interface: byte for byte.
#pragma once

namespace eeburn_device_msg {

// EEPROM device.
inline constexpr char OPEN_NOT_SUPPORTED[] = "Open is not supported by this device";
inline constexpr char REMOTE_NOT_SUPPORTED[] = "Remote operation not supporeted.";
// This text and WRITE_FIELD_FAILED go through Eeprom::system_error, which fills exactly one %s
// with the errno text.
inline constexpr char CR_READ_FAILED[] = "CR read failed: %s";
inline constexpr char WRITE_FIELD_FAILED[] = "Eeprom write field failed: %s";
inline constexpr char NO_CONVERTOR[] = "Internal error: read() when _conv not initialized";
inline constexpr char NO_CONVERSION[] =
    "No address/range conversion to eeprom address/size = %x/%x . Total eproms size: %x";
inline constexpr char FX3_BEFORE_OPEN[] = "Internal error: InitImageAddressesFromFx3 before open()";
inline constexpr char FX3_OPEN_FAILED[] = "Failed to open device %s for FX3 access";
inline constexpr char FX3_ACCESS_FAILED[] = "FX3 device access failed";
// The value is the command field alone, already shifted down: a read that never finishes shows
// 0x1, a write 0x2.
inline constexpr char COMMAND_TIMEOUT[] = "EPROM command timeout (command is 0x%x instead of 0)";
// The status found comes first and the expected one second.
inline constexpr char INVALID_STATUS[] = "EPROM invalid status (status is 0x%x instead of 0x%x)";
inline constexpr char INVALID_UNIT_LENGTH[] = "Invalid EEPROM unit length: %d";
// The %s takes the error text of the last attempt, so one message of this file appears inside
// another.
inline constexpr char PCI_READ_FAILED[] = "Pci read failed %d times: %s";
inline constexpr char PCI_WRITE_FAILED[] = "Pci readwrite failed %d times: %s";
inline constexpr char I2C_WRITE_ERROR[] = "Write error: I2C slave:0x%02x, ADDR:0x%x - %s\n";
inline constexpr char I2C_READ_ERROR[] = "Read error: I2C slave:0x%02x, ADDR:0x%x - %s\n";
// The process number is a long. When the holder is reported as 0, DEVICE_IN_USE_UNKNOWN is used
// instead.
inline constexpr char DEVICE_IN_USE[] =
    "Device %s is being burnt by process %ld on this host. Try again when that burn has ended.";
inline constexpr char DEVICE_IN_USE_UNKNOWN[] =
    "Device %s is being burnt by another process on this host. Try again when that burn has ended.";
inline constexpr char UNKNOWN_KIND[] = "Device access kind %d is not supported";

}  // namespace eeburn_device_msg
