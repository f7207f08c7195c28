// The texts of eeburn's device layer and image model, in one place. They are
// part of the interface: byte for byte.
#pragma once

namespace eeburn_device_msg {

// EEPROM device.
inline constexpr char OPEN_NOT_SUPPORTED[] = "Open is not supported by this device";
inline constexpr char REMOTE_NOT_SUPPORTED[] = "Remote operation not supporeted.";
// Takes the system's reason, such as "Input/output error" when the switch loses power during a
// burn.
inline constexpr char CR_READ_FAILED[] = "CR read failed: %s";
inline constexpr char WRITE_FIELD_FAILED[] = "Eeprom write field failed: %s";
// Comes from linearSegments when no convertor has been set, before any byte is moved.
inline constexpr char NO_CONVERTOR[] = "Internal error: read() when _conv not initialized";
// Takes address, size and the convertor's total, all in hex without a prefix: 5ff0/20 against a
// total of 6000.
inline constexpr char NO_CONVERSION[] =
    "No address/range conversion to eeprom address/size = %x/%x . Total eproms size: %x";
inline constexpr char FX3_BEFORE_OPEN[] = "Internal error: InitImageAddressesFromFx3 before open()";
inline constexpr char FX3_OPEN_FAILED[] = "Failed to open device %s for FX3 access";
inline constexpr char FX3_ACCESS_FAILED[] = "FX3 device access failed";
// Takes the command value that is still pending, such as 0x2; zero means the gateway has finished.
inline constexpr char COMMAND_TIMEOUT[] = "EPROM command timeout (command is 0x%x instead of 0)";
// The status found comes first and the expected one second, as in 0x1 instead of 0x7.
inline constexpr char INVALID_STATUS[] = "EPROM invalid status (status is 0x%x instead of 0x%x)";
inline constexpr char INVALID_UNIT_LENGTH[] = "Invalid EEPROM unit length: %d";
// Takes the number of attempts and then the complete text of the failure, such as COMMAND_TIMEOUT
// already filled in.
inline constexpr char PCI_READ_FAILED[] = "Pci read failed %d times: %s";
inline constexpr char PCI_WRITE_FAILED[] = "Pci readwrite failed %d times: %s";
// This text and the next end in a newline of their own, so a caller that adds another prints an
// empty line.
inline constexpr char I2C_WRITE_ERROR[] = "Write error: I2C slave:0x%02x, ADDR:0x%x - %s\n";
inline constexpr char I2C_READ_ERROR[] = "Read error: I2C slave:0x%02x, ADDR:0x%x - %s\n";
// The process id is printed with %ld, so it has to be passed as a long whatever the width of the
// platform's own type.
inline constexpr char DEVICE_IN_USE[] =
    "Device %s is being burnt by process %ld on this host. Try again when that burn has ended.";
inline constexpr char DEVICE_IN_USE_UNKNOWN[] =
    "Device %s is being burnt by another process on this host. Try again when that burn has ended.";
inline constexpr char UNKNOWN_KIND[] = "Device access kind %d is not supported";

// Image scan.
inline constexpr char SCAN_HEADER_FORMAT[] = "  %-3s %-6s %-6s %-10s %s\n";
// Two hex digits and two spaces fill the header's three-wide DEV column and its separator, so the
// widths of both formats have to change together.
inline constexpr char SCAN_ROW_FORMAT[] = "  %02x  %06x %06x %-10s %s\n";
// Fills the STATUS column of a section that passes; one that fails shows its message there, such
// as BAD_CRC.
inline constexpr char SCAN_STATUS_OK[] = "OK";
inline constexpr char UNKNOWN_TYPE_NAME[] = "UNKNOWN(%d)";
// Expected comes before actual, the reverse of BAD_CRC. Both arguments are integers, so the
// compiler would accept them swapped.
inline constexpr char BAD_PLL[] = "Bad PLL checksum: Expected: %02x, Actual: %02x";
inline constexpr char BOOT_TOO_BIG[] =
    "Boot section check failed. Read boot size from eeprom %02x, offset %x is %x bytes, which is larger than 32KB.";
inline constexpr char BOOT_TOO_SMALL[] =
    "Boot section check failed. Read boot size from eeprom %02x, offset %x is %x bytes, which is shorter than the "
    "EEPROM table.";
inline constexpr char CONVERTOR_INIT_FAILED[] = "Address convertor initiation failed";
inline constexpr char NOT_IN_TABLE[] = "EEPROM %02x is not in the image's EEPROM table";
inline constexpr char BAD_CRC[] = "Bad CRC: Aclual: %04x, Expected: %04x";

// Special fields.
inline constexpr char NO_PSID_SECTION[] = "Failed to find PSID section in the given image";
inline constexpr char NO_SPECIAL_SECTION[] = "Failed to find Special section in the given image";
inline constexpr char UNKNOWN_FIELD[] = "Failed to parse Special section: Unknown special field id: %x";
inline constexpr char FIELD_EXCEEDS[] =
    "Failed to parse Special section: Field \"%s\" of size %d bytes from offset 0x%x exceeds section size 0x%x";
inline constexpr char UNNAMED_FIELD[] = "field id %u";
inline constexpr char CONVERT_FAILED[] = "Failed to convert string \"%s\" to %s: %s";
inline constexpr char BAD_FORMAT[] = "Bad format";
inline constexpr char TEXT_TOO_LONG[] =
    "Field %s size must be less than 64 characters. Given string is %d characters long.";
inline constexpr char CONVERT_ID_FAILED[] = "Failed to convert the given string \"%s\" to field id %d";
inline constexpr char NO_TEXT_FORM[] = "No string representation fot the given type ID (%d)";
// The field's size is printed in decimal but the section's in hex: a length of 64 would show as 64
// in one place and 40 in the other.
inline constexpr char FIELD_DOES_NOT_FIT[] =
    "Bad image structure: Replaced field %s at address %x of size %d does not fit in the section starting at address "
    "%x , size %x";
inline constexpr char FIELD_NOT_IN_IMAGE[] = "Bad image structure: the image carries no field %s";
inline constexpr char FIELD_IN_NO_SECTION[] = "Bad image structure: field %s at address %x lies in no section";
inline constexpr char NO_SPECIAL_FOR_CRC[] = "Special section not found";
// Takes the high word and then the low one. Padding matters: 0x0002c900 and 0x00000100 give
// 0x0002c90000000100, while an unpadded low word would shorten the number.
inline constexpr char GUID_TEXT_FORMAT[] = "0x%08x%08x";
inline constexpr char WORD_TEXT_FORMAT[] = "0x%08x";

// Image files.
inline constexpr char UNSUPPORTED_FORMAT[] = "Unsupported file format (%s). Supported formats: .img ";
inline constexpr char WRONG_END_NAME[] =
    "Wrong EEPROM image format - end of section \"%s\" is expected,\nwhile end of section \"%s\" is detected.";
inline constexpr char MISSING_END_NAME[] =
    "Wrong EEPROM image format - after END name of the input section is expected.";
inline constexpr char BAD_HEX_TOKEN[] = "Wrong EEPROM image - hexa constant %shas invalid characters.";
// Takes the file name and the line number.
inline constexpr char UNEXPECTED_EOF[] = "%s:%d: Wrong EEPROM image format - unexpected EOF";
inline constexpr char BAD_START_LINE[] =
    "%s:%d: Wrong EEPROM image format - START needs a name, an offset and an I2C address";
inline constexpr char NO_SECTIONS[] = "No image sections found.";
// Takes the block's name, EEPROM, offset and size, then the number of bytes already given for that
// EEPROM.
inline constexpr char BLOCK_PAST_END[] =
    "Block \"%s\" for EEPROM %02x at offset %x (%x bytes) starts inside the data already given (%x bytes) and reaches "
    "past its end";
inline constexpr char BLOCK_PAST_EEPROM[] =
    "Block \"%s\" for EEPROM %02x at offset %x (%x bytes) reaches past the 64 KB that an EEPROM's offsets address";
// Size comes before offset in this text and the next, the other way round from NO_CONVERSION.
inline constexpr char NO_SUCH_DEVICE[] = "Tried to read %x bytes from offset %x from a non existing device: %02x.";
inline constexpr char BEYOND_DEVICE[] = "Tried to read %x bytes from offset %x - Beyond device %02x size - %x.";

}  // namespace eeburn_device_msg
