// Every text that the simulator leaves as an error text: vtsim and the tools
// that open a simulated device print them. Typed texts, not macros: they keep
// to their namespace, and the compiler still checks printf arguments against them.
#pragma once

namespace sim_msg {

// Creating a device file.
inline constexpr char ERR_FILE_EXISTS[] = "a device file %s already exists";
inline constexpr char ERR_RESERVE_NEW[] = "cannot reserve %llu bytes for %s: %s";
inline constexpr char ERR_MAP[] = "cannot map the device file: %s";
inline constexpr char ERR_CREATE[] = "cannot create %s: %s";

// Opening one.
inline constexpr char ERR_NOT_REGULAR[] = "%s is not a regular file";
inline constexpr char ERR_TOO_SHORT[] = "%s is not a simulated device file (too short)";
inline constexpr char WHY_HEADER_UNREADABLE[] = "cannot read its header: %s";
inline constexpr char ERR_UNUSABLE[] = "%s is not a usable simulated device file: %s";
inline constexpr char ERR_RESERVE_EXISTING[] = "%s is not a usable simulated device file: cannot reserve its %llu bytes: %s";
inline constexpr char ERR_OPEN[] = "cannot open %s: %s";

// Why a file is not a usable device, after ERR_UNUSABLE.
inline constexpr char WHY_NO_MAGIC[] = "no device file magic";
inline constexpr char WHY_FILE_SIZE[] = "file holds %llu bytes, its header says %llu";
inline constexpr char WHY_VERSION[] = "format version %u, this library reads version %u";
inline constexpr char WHY_HEADER_SIZE[] = "header size %u, expected %zu";
inline constexpr char WHY_CR_OFFSET[] = "CR-space at an unexpected offset";
inline constexpr char WHY_CLASS[] = "unknown device class or access";
inline constexpr char WHY_FLASH_OFFSET[] = "flash bits at an unexpected offset";
inline constexpr char WHY_FLASH_PART[] = "unknown flash part %d";
inline constexpr char WHY_CHIP_COUNT[] = "bad flash chip count %u";
inline constexpr char WHY_FLASH_SIZE[] = "flash size does not match its part";
inline constexpr char WHY_FLASH_DAMAGED[] = "flash configuration damaged";
inline constexpr char WHY_EEPROM_COUNT[] = "bad EEPROM count %u";
inline constexpr char WHY_EEPROM_DAMAGED[] = "EEPROM %u configuration damaged";
inline constexpr char WHY_CONFIG_SIZE[] = "file size does not match its configuration";
inline constexpr char WHY_CHIP_I2C[] = "bad chip I2C address";
inline constexpr char WHY_FAULTS_DAMAGED[] = "fault state damaged";

// Peek and poke.
inline constexpr char ERR_CR_ADDRESS[] = "CR-space address 0x%x is not a word address below 0x%x";

// The QEMU flash model behind a parallel gateway.
inline constexpr char ERR_QTEST_CONNECT[] = "cannot reach the flash model's qtest socket %s: %s";
inline constexpr char ERR_QTEST_NOT_CONNECTED[] = "the flash model's qtest socket is not connected";
inline constexpr char ERR_QTEST_MODEL[] = "flash model at %s: %s";
inline constexpr char WHY_QTEST_WRITE[] = "write cycle answered \"%s\"";
inline constexpr char WHY_QTEST_READ[] = "byte read answered \"%s\"";

}  // namespace sim_msg
