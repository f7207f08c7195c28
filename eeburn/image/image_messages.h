// The texts of eeburn's image model: the scan, the special fields, the image
// files and the checks of an image against a switch. They are part of the
// interface: byte for byte.
#pragma once

namespace eeburn_image_msg {

// Image scan.
inline constexpr char SCAN_HEADER_FORMAT[] = "  %-3s %-6s %-6s %-10s %s\n";
// The columns line up with SCAN_HEADER_FORMAT: two hex digits and two spaces fill the same four
// places as %-3s and one space. A width added here must be added there too.
inline constexpr char SCAN_ROW_FORMAT[] = "  %02x  %06x %06x %-10s %s\n";
inline constexpr char SCAN_STATUS_OK[] = "OK";
// Takes the place of a type name when section_type_name has none. With a two-digit type it is 11
// characters, one more than the %-10s column, so that row's status moves right by one.
inline constexpr char UNKNOWN_TYPE_NAME[] = "UNKNOWN(%d)";
// The fixed PLL_SUM goes in first, the sum computed from the bytes read second.
inline constexpr char BAD_PLL[] = "Bad PLL checksum: Expected: %02x, Actual: %02x";
// Arguments are the I2C address, the offset of the boot section's count word and the size in
// bytes, which is four times that count.
inline constexpr char BOOT_TOO_BIG[] =
    "Boot section check failed. Read boot size from eeprom %02x, offset %x is %x bytes, which is larger than 32KB.";
// Same arguments as BOOT_TOO_BIG. With a table of 8 words, a count of 7 is refused and shown as 1c
// bytes.
inline constexpr char BOOT_TOO_SMALL[] =
    "Boot section check failed. Read boot size from eeprom %02x, offset %x is %x bytes, which is shorter than the "
    "EEPROM table.";
// Goes to err alone: by then the boot section's row has already been printed as OK.
inline constexpr char CONVERTOR_INIT_FAILED[] = "Address convertor initiation failed";
inline constexpr char NOT_IN_TABLE[] = "EEPROM %02x is not in the image's EEPROM table";
// crc_ok passes the CRC stored in the section first and the one computed over its bytes second;
// swapping them would still compile and mislead the reader.
inline constexpr char BAD_CRC[] = "Bad CRC: Aclual: %04x, Expected: %04x";

// Special fields.
inline constexpr char NO_PSID_SECTION[] = "Failed to find PSID section in the given image";
inline constexpr char NO_SPECIAL_SECTION[] = "Failed to find Special section in the given image";
inline constexpr char UNKNOWN_FIELD[] = "Failed to parse Special section: Unknown special field id: %x";
// The field's size prints in decimal, its offset and the section size in hex with 0x.
inline constexpr char FIELD_EXCEEDS[] =
    "Failed to parse Special section: Field \"%s\" of size %d bytes from offset 0x%x exceeds section size 0x%x";
inline constexpr char UNNAMED_FIELD[] = "field id %u";
inline constexpr char CONVERT_FAILED[] = "Failed to convert string \"%s\" to %s: %s";
inline constexpr char BAD_FORMAT[] = "Bad format";
// By this wording 63 characters is the longest text accepted.
inline constexpr char TEXT_TOO_LONG[] =
    "Field %s size must be less than 64 characters. Given string is %d characters long.";
inline constexpr char CONVERT_ID_FAILED[] = "Failed to convert the given string \"%s\" to field id %d";
inline constexpr char NO_TEXT_FORM[] = "No string representation fot the given type ID (%d)";
// Mixed bases: the field's size is decimal, while both addresses and the section's size are hex
// without 0x. A field of 16 bytes shows as 16, a section of 16 bytes as 10.
inline constexpr char FIELD_DOES_NOT_FIT[] =
    "Bad image structure: Replaced field %s at address %x of size %d does not fit in the section starting at address "
    "%x , size %x";
inline constexpr char FIELD_NOT_IN_IMAGE[] = "Bad image structure: the image carries no field %s";
inline constexpr char FIELD_IN_NO_SECTION[] = "Bad image structure: field %s at address %x lies in no section";
inline constexpr char NO_SPECIAL_FOR_CRC[] = "Special section not found";
// Two 32-bit words, high word first. The zero padding of the second keeps the digits in place: 0x2
// and 0x1a give 0x000000020000001a, where a plain %x would give 0x000000021a.
inline constexpr char GUID_TEXT_FORMAT[] = "0x%08x%08x";
inline constexpr char WORD_TEXT_FORMAT[] = "0x%08x";

// Image files.
inline constexpr char UNSUPPORTED_FORMAT[] = "Unsupported file format (%s). Supported formats: .img ";
// The expected name comes first, the one found second; the text itself spans two lines.
inline constexpr char WRONG_END_NAME[] =
    "Wrong EEPROM image format - end of section \"%s\" is expected,\nwhile end of section \"%s\" is detected.";
inline constexpr char MISSING_END_NAME[] =
    "Wrong EEPROM image format - after END name of the input section is expected.";
inline constexpr char BAD_HEX_TOKEN[] = "Wrong EEPROM image - hexa constant %shas invalid characters.";
// Begins with a string and a decimal number, the usual file:line prefix; BAD_START_LINE does the
// same.
inline constexpr char UNEXPECTED_EOF[] = "%s:%d: Wrong EEPROM image format - unexpected EOF";
inline constexpr char BAD_START_LINE[] =
    "%s:%d: Wrong EEPROM image format - START needs a name, an offset and an I2C address";
inline constexpr char NO_SECTIONS[] = "No image sections found.";
inline constexpr char BLOCK_PAST_END[] =
    "Block \"%s\" for EEPROM %02x at offset %x (%x bytes) starts inside the data already given (%x bytes) and reaches "
    "past its end";
// 64 KB is what a two-byte offset can address: 20 hex bytes at offset fff0 would end at 10010,
// past the limit of 10000.
inline constexpr char BLOCK_PAST_EEPROM[] =
    "Block \"%s\" for EEPROM %02x at offset %x (%x bytes) reaches past the 64 KB that an EEPROM's offsets address";
// Here the byte count and the offset come before the device address, the reverse of the block
// messages above. BEYOND_DEVICE keeps this order and adds the device's size.
inline constexpr char NO_SUCH_DEVICE[] = "Tried to read %x bytes from offset %x from a non existing device: %02x.";
inline constexpr char BEYOND_DEVICE[] = "Tried to read %x bytes from offset %x - Beyond device %02x size - %x.";

// Checks that an image, its EEPROM table and the switch agree before a burn writes.
inline constexpr char TABLE_EMPTY[] = "The image's EEPROM table names no EEPROM";
// Entries are counted from 0 here and in the other table messages. The first number is the
// earliest empty entry, the second the used entry found after it.
inline constexpr char TABLE_GAP[] = "The image's EEPROM table is broken: entry %d is empty, but entry %d is not";
inline constexpr char TABLE_BAD_ADDRESS[] = "The image's EEPROM table is broken: entry %d names I2C address %02x";
inline constexpr char TABLE_NO_SIZE[] = "The image's EEPROM table is broken: entry %d (EEPROM %02x) has no size";
inline constexpr char TABLE_TOO_LARGE[] =
    "The image's EEPROM table is broken: entry %d gives EEPROM %02x %x bytes, more than the 64 KB an EEPROM offset "
    "reaches";
inline constexpr char TABLE_TWICE[] = "The image's EEPROM table is broken: EEPROM %02x is named twice";
inline constexpr char FIRST_BLOCK_ELSEWHERE[] =
    "The image's first block is in EEPROM %02x, but its EEPROM table begins with EEPROM %02x";
// Covers two cases: the block's EEPROM has no entry in the table, or the block ends past that
// entry's size.
inline constexpr char BLOCK_OUTSIDE_TABLE[] =
    "Block \"%s\" (EEPROM %02x, offset %x, %x bytes) lies outside the image's EEPROM table";
// The table's address goes first and the switch's second, whereas FIRST_BLOCK_ELSEWHERE puts the
// table's address last.
inline constexpr char BOOTS_ELSEWHERE[] =
    "The image's EEPROM table begins with EEPROM %02x, but the switch boots from EEPROM %02x";
inline constexpr char EEPROM_ABSENT[] = "EEPROM %02x of the image's EEPROM table does not answer on the switch: %s";
// After the entry number come two pairs of address and size, the image's and then the switch's;
// sizes are in hex.
inline constexpr char TABLE_DIFFERS[] =
    "The image's EEPROM table differs from the switch's: entry %d is EEPROM %02x of %x bytes in the image, EEPROM "
    "%02x of %x bytes on the switch";
inline constexpr char COPY_OVERLAPS[] = "The image (%x bytes) does not fit before the secondary copy at address %x";
inline constexpr char COPY_PAST_END[] =
    "The image (%x bytes) does not fit into the EEPROMs from the secondary copy at address %x (%x bytes in all)";
// The numbers are decimal, the file's device type before the id read from the switch. A file whose
// type is 0 never gets this message.
inline constexpr char DEVICE_TYPE_DIFFERS[] = "The image file %s is for device %u, but the switch's device id is %u";
inline constexpr char DEVICE_ID_FAILED[] = "Failed to read the switch's device id: %s";

}  // namespace eeburn_image_msg
