// The texts of eeburn's device layer and image model, in one place. They are
// part of the interface: byte for byte.
#pragma once

// EEPROM device.
#define MSG_OPEN_NOT_SUPPORTED "Open is not supported by this device"
#define MSG_REMOTE_NOT_SUPPORTED "Remote operation not supporeted."
#define MSG_CR_READ_FAILED "CR read failed: %s"
#define MSG_WRITE_FIELD_FAILED "Eeprom write field failed: %s"
#define MSG_NO_CONVERTOR "Internal error: read() when _conv not initialized"
#define MSG_NO_CONVERSION "No address/range conversion to eeprom address/size = %x/%x . Total eproms size: %x"
#define MSG_FX3_BEFORE_OPEN "Internal error: InitImageAddressesFromFx3 before open()"
#define MSG_FX3_OPEN_FAILED "Failed to open device %s for FX3 access"
#define MSG_FX3_ACCESS_FAILED "FX3 device access failed"
#define MSG_COMMAND_TIMEOUT "EPROM command timeout (command is 0x%x instead of 0)"
#define MSG_INVALID_STATUS "EPROM invalid status (status is 0x%x instead of 0x%x)"
#define MSG_INVALID_UNIT_LENGTH "Invalid EEPROM unit length: %d"
#define MSG_PCI_READ_FAILED "Pci read failed %d times: %s"
#define MSG_PCI_WRITE_FAILED "Pci readwrite failed %d times: %s"
#define MSG_I2C_WRITE_ERROR "Write error: I2C slave:0x%02x, ADDR:0x%x - %s\n"
#define MSG_I2C_READ_ERROR "Read error: I2C slave:0x%02x, ADDR:0x%x - %s\n"
#define MSG_UNKNOWN_KIND "Device access kind %d is not supported"

// Image scan.
#define SCAN_HEADER_FORMAT "  %-3s %-6s %-6s %-10s %s\n"
#define SCAN_ROW_FORMAT "  %02x  %06x %06x %-10s %s\n"
#define SCAN_STATUS_OK "OK"
#define MSG_UNKNOWN_TYPE_NAME "UNKNOWN(%d)"
#define MSG_BAD_PLL "Bad PLL checksum: Expected: %02x, Actual: %02x"
#define MSG_BOOT_TOO_BIG \
    "Boot section check failed. Read boot size from eeprom %02x, offset %x is %x bytes, which is larger than 32KB."
#define MSG_BOOT_TOO_SMALL \
    "Boot section check failed. Read boot size from eeprom %02x, offset %x is %x bytes, which is shorter than the EEPROM table."
#define MSG_CONVERTOR_INIT_FAILED "Address convertor initiation failed"
#define MSG_NOT_IN_TABLE "EEPROM %02x is not in the image's EEPROM table"
#define MSG_BAD_CRC "Bad CRC: Aclual: %04x, Expected: %04x"

// Special fields.
#define MSG_NO_PSID_SECTION "Failed to find PSID section in the given image"
#define MSG_NO_SPECIAL_SECTION "Failed to find Special section in the given image"
#define MSG_UNKNOWN_FIELD "Failed to parse Special section: Unknown special field id: %x"
#define MSG_FIELD_EXCEEDS \
    "Failed to parse Special section: Field \"%s\" of size %d bytes from offset 0x%x exceeds section size 0x%x"
#define MSG_UNNAMED_FIELD "field id %u"
#define MSG_CONVERT_FAILED "Failed to convert string \"%s\" to %s: %s"
#define MSG_BAD_FORMAT "Bad format"
#define MSG_TEXT_TOO_LONG "Field %s size must be less than 64 characters. Given string is %d characters long."
#define MSG_CONVERT_ID_FAILED "Failed to convert the given string \"%s\" to field id %d"
#define MSG_NO_TEXT_FORM "No string representation fot the given type ID (%d)"
#define MSG_FIELD_DOES_NOT_FIT \
    "Bad image structure: Replaced field %s at address %x of size %d does not fit in the section starting at address %x , size %x"
#define MSG_FIELD_NOT_IN_IMAGE "Bad image structure: the image carries no field %s"
#define MSG_FIELD_IN_NO_SECTION "Bad image structure: field %s at address %x lies in no section"
#define MSG_NO_SPECIAL_FOR_CRC "Special section not found"
#define GUID_TEXT_FORMAT "0x%08x%08x"
#define WORD_TEXT_FORMAT "0x%08x"

// Image files.
#define MSG_UNSUPPORTED_FORMAT "Unsupported file format (%s). Supported formats: .img "
#define MSG_WRONG_END_NAME \
    "Wrong EEPROM image format - end of section \"%s\" is expected,\nwhile end of section \"%s\" is detected."
#define MSG_MISSING_END_NAME "Wrong EEPROM image format - after END name of the input section is expected."
#define MSG_BAD_HEX_TOKEN "Wrong EEPROM image - hexa constant %shas invalid characters."
#define MSG_UNEXPECTED_EOF "%s:%d: Wrong EEPROM image format - unexpected EOF"
#define MSG_BAD_START_LINE "%s:%d: Wrong EEPROM image format - START needs a name, an offset and an I2C address"
#define MSG_NO_SECTIONS "No image sections found."
#define MSG_BLOCK_PAST_END \
    "Block \"%s\" for EEPROM %02x at offset %x (%x bytes) starts inside the data already given (%x bytes) and reaches past its end"
#define MSG_BLOCK_PAST_EEPROM \
    "Block \"%s\" for EEPROM %02x at offset %x (%x bytes) reaches past the 64 KB that an EEPROM's offsets address"
#define MSG_NO_SUCH_DEVICE "Tried to read %x bytes from offset %x from a non existing device: %02x."
#define MSG_BEYOND_DEVICE "Tried to read %x bytes from offset %x - Beyond device %02x size - %x."
