// Every text vtsim prints, in one place: the usage on the help channel, the
// device lines on standard output, and the errors, which go to standard error
// after "vtsim: ". Typed texts, not macros: they keep to their namespace, and
// the compiler still checks printf arguments against them.
#pragma once

namespace vtsim_msg {

// Print this as data, never as a printf format: the semaphore line contains "0x%08x", which printf
// would take for a conversion and look for an argument. The labels and their order under "Output
// of info" are a promise to readers of that output, so a change to an INFO_ text below needs the
// same change here.
inline constexpr char USAGE[] =
    "Usage: vtsim <command> [arguments]\n"
    "       vtsim --help | --version\n"
    "Manages the simulated devices that the device access library opens as\n"
    "\"/dev/vdt/NAME\" or \"NAME\". They live in $VTCR_SIM_DIR (default\n"
    "${XDG_STATE_HOME:-$HOME/.local/state}/vtsim), one file per device.\n"
    "\n"
    "Commands:\n"
    "  create NAME --dev-id ID [--flash CHIP[xCOUNT] | --flash-qtest SOCKET@ADDR]\n"
    "         [--flash-type spi|lpc|xbus|eeprom] [--eeproms ADDR:SIZE[,ADDR:SIZE...]]\n"
    "         [--fx3 PRIMARY,SECONDARY] [--access pci|i2c]\n"
    "      ID 23108, 25208: parallel flash adapter (one CFI chip; default amd-4m);\n"
    "      ID 24204, 25204: SPI flash adapter (up to 4 chips of one size, flash type spi;\n"
    "      default one spi-2m; no flash with another flash type);\n"
    "      ID 25408, 25418, 25428, 25448, 25468, 25488, 26428, 26448, 26478: new-generation\n"
    "      adapter (SPI flash, default one spi-4m);\n"
    "      ID 47396, 43132: switch with an EEPROM gateway (default EEPROMs 0x50:64K,0x51:64K);\n"
    "      other IDs: a register file with the id word; ID 0 with --access i2c: a bare I2C adapter.\n"
    "      --flash none: an adapter without flash. create prints the device it made.\n"
    "      --access i2c makes the device an I2C adapter (handle kind 2) on whose bus the\n"
    "      device's registers answer at slave 0x6c (four address bytes) beside the EEPROMs.\n"
    "      EEPROM sizes: 8K, 16K, 32K or 64K. --fx3 sets the switch's register 0x60010.\n"
    "      --flash-qtest: the parallel flash is a QEMU flash model mapped at guest address\n"
    "      ADDR; the gateway's bus cycles go to the qtest socket SOCKET of that QEMU.\n"
    "  remove NAME\n"
    "  list                       names, device ids and access of all devices\n"
    "  chips                      the flash catalogue\n"
    "  info NAME                  configuration, power, faults and counters\n"
    "  load NAME FILE [--at ADDR] [--eeprom I2CADDR]\n"
    "                             copy raw bytes into the flash (or an EEPROM)\n"
    "  dump NAME FILE [--eeprom I2CADDR]\n"
    "                             write the whole flash (or an EEPROM) to FILE\n"
    "  peek NAME ADDR             print a CR-space word as stored (no side effects)\n"
    "  poke NAME ADDR VALUE       store a CR-space word (no side effects)\n"
    "  fault NAME power-cut-after N | power-on | gateway-stuck on|off | semaphore-held on|off\n"
    "      power-cut-after N: N more program or erase operations complete, the next one\n"
    "      is left partial and every access fails (EIO) until power-on; power-on resets\n"
    "      registers, semaphore, chip modes and gateways and keeps flash and EEPROM bits.\n"
    "\n"
    "Output of \"info\", one \"label: value\" per line, in this order:\n"
    "  name, file, device id (with class), access (with handle kind), flash (part x count,\n"
    "  bytes; or \"QEMU model at ADDR over qtest SOCKET\") or \"none\", flash type (SPI-capable\n"
    "  adapters), eeproms (\"0xAA SIZE\" list or\n"
    "  \"none\"), fx3 register (switches), chip i2c address (i2c access), scratchpad\n"
    "  (parallel adapters), then always:\n"
    "    power: on|off\n"
    "    power cut armed: none|after N operations\n"
    "    gateway stuck: yes|no\n"
    "    semaphore: 0x%08x\n"
    "    program operations: N\n"
    "    erase operations: N\n"
    "  The counters count chip operations since creation: byte, word, page and buffer\n"
    "  programs, EEPROM page writes, and sector or chip erases.\n"
    "\n"
    "Errors go to standard error. --version prints the version.\n"
    "Exit status: 0 on success, 1 on any error.\n";

// FWSUITE_VERSION has to be a string literal, since it is joined to its neighbours by adjacency.
// This header includes nothing, so the macro must be defined before this line is reached.
inline constexpr char VERSION[] = "vtsim (fwsuite) " FWSUITE_VERSION "\n";

// Errors, after ERROR_PREFIX.
inline constexpr char ERROR_PREFIX[] = "vtsim: ";
// The error texts carry no newline of their own, unlike the device lines further down. The tests
// expect exactly one after the message, so a newline added here would show up as an extra blank
// line.
inline constexpr char ERR_UNKNOWN_COMMAND[] = "unknown command \"%s\"";  // a blank line and the usage follow
inline constexpr char ERR_UNKNOWN_OPTION[] = "unknown option \"%s\"";
inline constexpr char ERR_OPTION_NEEDS_VALUE[] = "option %s needs a value";
inline constexpr char ERR_OPTION_TWICE[] = "option %s given twice";
inline constexpr char ERR_CREATE_NEEDS_ID[] = "create needs --dev-id";
inline constexpr char ERR_BAD_DEVICE_ID[] = "invalid device id \"%s\"";
inline constexpr char ERR_BAD_ACCESS[] = "access must be pci or i2c, not \"%s\"";
inline constexpr char ERR_ID_0_NOT_I2C[] = "device id 0 is only a bare I2C adapter (--access i2c)";
// A new-generation adapter is refused too, even for the type it has: the tests expect this for
// 25408 with "--flash-type spi".
inline constexpr char ERR_FLASH_TYPE_NOT_SPI_ADAPTER[] = "--flash-type is only for devices 24204 and 25204";
inline constexpr char ERR_BAD_FLASH_TYPE[] = "flash type must be spi, lpc, xbus or eeprom";
inline constexpr char ERR_FLASH_AND_QTEST[] = "--flash and --flash-qtest both name the adapter's flash";
inline constexpr char ERR_QTEST_NOT_PARALLEL[] = "--flash-qtest needs device 23108 or 25208";
inline constexpr char ERR_UNKNOWN_PART[] = "unknown flash part \"%s\" (see vtsim chips)";
// Two different mistakes end here: an SPI part on a parallel adapter (23108 with spi-1m), and an
// SPI part on a 24204 or 25204 whose flash type is not spi (25204 with lpc and spi-1m).
inline constexpr char ERR_SPI_FLASH_ADAPTER[] =
    "SPI flash needs device 24204 or 25204 with flash type spi, or a new-generation adapter";
// The limit is an argument, an int, so the text follows the constant it is printed from.
// "spi-1mx5" gives "at most 4".
inline constexpr char ERR_SPI_FLASH_COUNT[] = "at most %d SPI flash devices";
inline constexpr char ERR_PARALLEL_FLASH_ADAPTER[] = "parallel flash needs device 23108 or 25208";
inline constexpr char ERR_PARALLEL_FLASH_COUNT[] = "a parallel flash adapter carries one chip";
// Printed with the whole argument, for example "/q.sock", which has no "@ADDRESS" part.
inline constexpr char ERR_QTEST_FORM[] = "--flash-qtest takes SOCKET@ADDRESS, not \"%s\"";
// %zu wants a size_t for the limit. A UNIX socket address has room for only a short path, 108
// bytes on Linux, so an overlong one is refused by name; the tests use a path of 121 characters.
inline constexpr char ERR_QTEST_SOCKET_LONG[] = "qtest socket path \"%s\" is longer than %zu characters";
inline constexpr char ERR_EEPROM_FORM[] = "EEPROM \"%s\" is not ADDR:SIZE";
inline constexpr char ERR_EEPROM_ADDRESS[] = "EEPROM address 0x%x is not a 7-bit device address";
inline constexpr char ERR_EEPROM_SIZE[] = "EEPROM size %u is not 8K, 16K, 32K or 64K";
inline constexpr char ERR_EEPROM_COUNT[] = "at most %d EEPROMs";
inline constexpr char ERR_EEPROM_TWICE[] = "EEPROM address 0x%x given twice";
// For a device with i2c access the registers answer at 0x6c, as the usage says, and two slaves on
// one bus cannot share an address.
inline constexpr char ERR_EEPROM_AT_CHIP[] = "EEPROM address 0x%x is where the device's registers answer";
inline constexpr char ERR_FX3_NOT_SWITCH[] = "--fx3 is only for switches";
inline constexpr char ERR_FX3_FORM[] = "--fx3 takes PRIMARY,SECONDARY";
inline constexpr char ERR_FX3_PRIMARY[] = "primary EEPROM address 0x%x is not a 7-bit address";
// The secondary address has a narrower range than the primary: "0x0a,0x57" is accepted, while
// "0x50,0x60" fails on its second half.
inline constexpr char ERR_FX3_SECONDARY[] = "secondary EEPROM address 0x%x must lie in 0x50..0x57";
// A slash is not in the set, so a name cannot lead out of the device directory: "../x" is refused
// with this text.
inline constexpr char ERR_BAD_NAME[] = "\"%s\" is not a device name (letters, digits, '_', '-', '.')";
inline constexpr char ERR_NO_DEVICE[] = "no simulated device \"%s\"";
inline constexpr char ERR_CREATE_NEEDS_NAME[] = "create needs a device name";
// The directory comes first, then the reason. ERR_REMOVE and ERR_CANNOT_READ keep the same order,
// which the compiler cannot check because both arguments are strings.
inline constexpr char ERR_CREATE_DIRECTORY[] = "cannot create the directory %s: %s";
inline constexpr char ERR_REMOVE_ARGS[] = "remove takes a device name";
inline constexpr char ERR_REMOVE[] = "cannot remove \"%s\": %s";
inline constexpr char ERR_LIST_ARGS[] = "list takes no arguments";
inline constexpr char ERR_CHIPS_ARGS[] = "chips takes no arguments";
inline constexpr char ERR_INFO_ARGS[] = "info takes a device name";
inline constexpr char ERR_BAD_EEPROM_ADDRESS[] = "invalid EEPROM address \"%s\"";
inline constexpr char ERR_NO_EEPROM_AT[] = "the device has no EEPROM at 0x%02x";
inline constexpr char ERR_NO_FLASH[] = "the device has no flash";
inline constexpr char ERR_CANNOT_READ[] = "cannot read %s: %s";
inline constexpr char ERR_LOAD_ARGS[] = "load takes a device name and a file";
inline constexpr char ERR_BAD_ADDRESS[] = "invalid address \"%s\"";
// Size, address, capacity. The two %llu need unsigned long long arguments, the address an unsigned
// int. Loading 0x300 bytes at 0xFFF00 into a 1 MB flash ends at 0x100200, past 0x100000, and
// prints "768 bytes at 0xfff00 do not fit in 1048576 bytes".
inline constexpr char ERR_LOAD_FIT[] = "%llu bytes at 0x%x do not fit in %llu bytes";
inline constexpr char ERR_DUMP_ARGS[] = "dump takes a device name and a file";
inline constexpr char ERR_CANNOT_WRITE[] = "cannot write %s";
inline constexpr char ERR_POKE_ARGS[] = "poke takes NAME ADDR VALUE";
inline constexpr char ERR_PEEK_ARGS[] = "peek takes NAME ADDR";
// Also the answer to a number that is well formed but too wide for a 32-bit word, such as
// 0x100000000.
inline constexpr char ERR_BAD_VALUE[] = "invalid value \"%s\"";
inline constexpr char ERR_FAULT_ARGS[] = "fault takes a device name and a fault";
inline constexpr char ERR_UNKNOWN_FAULT[] = "unknown fault \"%s\"";
// The form for a fault that comes with a setting: the fault's name first, then the word after it.
// ERR_UNKNOWN_FAULT names a single word.
inline constexpr char ERR_UNKNOWN_FAULT_SETTING[] = "unknown fault \"%s %s\"";
inline constexpr char ERR_BAD_OPERATION_COUNT[] = "invalid operation count \"%s\"";

// Device lines: create, list.
inline constexpr char CREATED[] = "%s: %u %s, %s, flash %s%s\n";
// Fills the last %s of CREATED, directly behind the flash description, hence the leading space and
// no newline. The tests expect it for 23108 without --flash, and nothing in its place after
// "--flash spi-1mx2" or "--flash none".
inline constexpr char CREATED_DEFAULT_PART[] = " (the default part; --flash names another)";
// The same fields as CREATED without the note on the default part.
inline constexpr char LISTED[] = "%s: %u %s, %s, flash %s\n";
// Takes the place of the LISTED line for a device file that cannot be used. It is part of the
// normal output: the tests expect list to go on and exit with 0.
inline constexpr char LISTED_UNUSABLE[] = "%s: unusable (%s)\n";

// Words inside the lines.
inline constexpr char CLASS_SWITCH[] = "switch";
inline constexpr char CLASS_BARE_I2C[] = "I2C adapter";
inline constexpr char CLASS_ADAPTER[] = "adapter";
inline constexpr char ACCESS_I2C[] = "i2c";
inline constexpr char ACCESS_PCI[] = "pci";
// The alternative to FLASH_CHIPS for a flash that lives in QEMU. The address is an unsigned long
// long and comes before the socket path.
inline constexpr char FLASH_PEER[] = "QEMU model at 0x%llx over qtest %s";
// The byte count is the total over all chips, not the size of one: two spi-1m chips read "spi-1m
// x2, 2097152 bytes".
inline constexpr char FLASH_CHIPS[] = "%s x%u, %llu bytes";
inline constexpr char NONE[] = "none";

// chips: the flash catalogue.
inline constexpr char CHIPS_HEADER[] = "name             style  size     cfi set   buffer  layout\n";
// The widths 16, 6, 8, 9 and 7, each with one space after it, start the columns at 0, 17, 24, 33,
// 43 and 51, where CHIPS_HEADER has its labels; change the two together. A longer field is not cut
// but pushes the rest of its row to the right.
inline constexpr char CHIPS_ROW[] = "%-16s %-6s %-8u %-9s %-7u %s\n";
inline constexpr char STYLE_AMD[] = "amd";
inline constexpr char STYLE_INTEL[] = "intel";
inline constexpr char STYLE_SPI[] = "spi";
inline constexpr char CFI_SET_AMD[] = "2";
inline constexpr char CFI_SET_INTEL[] = "1";
// The set numbers are strings because the column must also be able to show this dash.
inline constexpr char CFI_SET_NONE[] = "-";

// info, one "label: value" per line.
inline constexpr char INFO_NAME[] = "name: %s\n";
inline constexpr char INFO_FILE[] = "file: %s\n";
inline constexpr char INFO_DEVICE_ID[] = "device id: %u (%s)\n";
// The number is the library's handle kind: 1 for pci, 2 for i2c.
inline constexpr char INFO_ACCESS[] = "access: %s (handle kind %d)\n";
inline constexpr char INFO_FLASH[] = "flash: %s\n";
inline constexpr char INFO_FLASH_TYPE[] = "flash type: %s (%u)\n";
// The first %s is what separates the entry from the one before: empty for the first,
// INFO_EEPROM_SEPARATOR for the others. The size is in bytes, so two 64K EEPROMs give "0x50 65536,
// 0x51 65536".
inline constexpr char INFO_EEPROM_ITEM[] = "%s0x%02x %u";
inline constexpr char INFO_EEPROM_SEPARATOR[] = ", ";
inline constexpr char INFO_EEPROMS[] = "eeproms: %s\n";
inline constexpr char INFO_FX3[] = "fx3 register: 0x%08x\n";
inline constexpr char INFO_CHIP_I2C[] = "chip i2c address: 0x%02x\n";
// Five digits are a minimum, enough for 20 bits; a larger value prints wider and is not cut.
inline constexpr char INFO_SCRATCHPAD[] = "scratchpad: 0x%05x\n";
// From this line on the labels are promised for every device, in this order; the ones between
// access and here depend on the kind of device.
inline constexpr char INFO_POWER[] = "power: %s\n";
inline constexpr char POWER_ON[] = "on";
inline constexpr char POWER_OFF[] = "off";
inline constexpr char INFO_NO_POWER_CUT[] = "power cut armed: none\n";
// Replaces INFO_NO_POWER_CUT while a cut is armed. The count is signed, a long long.
inline constexpr char INFO_POWER_CUT[] = "power cut armed: after %lld operations\n";
inline constexpr char INFO_GATEWAY_STUCK[] = "gateway stuck: %s\n";
inline constexpr char YES[] = "yes";
inline constexpr char NO[] = "no";
inline constexpr char INFO_SEMAPHORE[] = "semaphore: 0x%08x\n";
inline constexpr char INFO_PROGRAM_OPS[] = "program operations: %llu\n";
// Has to follow INFO_PROGRAM_OPS directly: a test looks for both lines as one string.
inline constexpr char INFO_ERASE_OPS[] = "erase operations: %llu\n";

// peek
inline constexpr char PEEKED[] = "0x%08x\n";

}  // namespace vtsim_msg
