// The texts of eeburn's operations and front end, in one place. They are part
// of the interface: byte for byte. The device layer's and image model's texts
// are in device_messages.h.
#pragma once

namespace eeburn_msg {

// Progress line.
inline constexpr char PROGRESS_SPINNER[] = "-\\|/-\\|/";
inline constexpr char PROGRESS_HEAD[] = "\r%c %s - ";
inline constexpr char PROGRESS_END[] = " %s \n";
inline constexpr char PROGRESS_PERCENT[] = "%%%02u";

// Progress labels.
inline constexpr char LABEL_CHECK_PRIMARY[] = "Checking primary image    ";
inline constexpr char LABEL_CHECK_SECONDARY[] = "Checking secondary image  ";
inline constexpr char LABEL_BURN_PRIMARY[] = "Burning primary image     ";
inline constexpr char LABEL_BURN_SECONDARY[] = "Burning secondary image   ";
inline constexpr char LABEL_VERIFY_PRIMARY[] = "Verifying primary image   ";
inline constexpr char LABEL_VERIFY_SECONDARY[] = "Verifying secondary image ";
inline constexpr char LABEL_BURN_BLOCK[] = "Burning Image";
inline constexpr char LABEL_VERIFY_BLOCK[] = "Verifying    ";
inline constexpr char LABEL_READ_PRIMARY[] = "Reading primary image    ";
inline constexpr char LABEL_READ_SECONDARY[] = "Reading secondary image  ";

// Operations.
inline constexpr char QUESTION_OK[] = "\n    Is it OK ? (y/n) [n] : ";
inline constexpr char BAD_FILE_IMAGE[] = "Bad image in file %s: %s";
inline constexpr char BOTH_INVALID[] =
    "Both images on eeproms %02x and %02x are not valid. Can not perform failsafe burn.";
inline constexpr char FILE_FIELDS_FAILED[] = "Failed get special fields from the given image file: %s";
inline constexpr char EEPROM_FIELDS_FAILED[] = "Failed get special fields from the eeprom image: %s";
inline constexpr char REPLACE_PSID[] =
    "\n    You are about to replace current PSID in eeprom - \"%s\" with a different PSID - \"%s\".\n";
inline constexpr char CANT_READ_FIELD[] = "Can not read field \"%s\" from the eeprom";
inline constexpr char REPLACE_FIELD[] =
    "\n    You are about to replace %s in eeprom:\n Current value: %s\n New value:     %s\n";
inline constexpr char CANT_MAP_SECONDARY[] = "Can't map secondary eeprom i2c address (%02x).";
inline constexpr char PLL_WRITE_FAILED[] = "EEprom write failed: %s";
inline constexpr char LINEAR_MISMATCH[] = "Address %06x: Expected %02x, got %02x";
inline constexpr char DEVICE_MISMATCH[] = "Eeprom %02x, Offset %x: Expected %02x, got %02x";
inline constexpr char PRIMARY_TITLE[] = "Primary Image:\n";
inline constexpr char SECONDARY_TITLE[] = "\nSecondary Image:\n";
inline constexpr char NO_VALID_IMAGE[] = "No valid image.";
inline constexpr char QUERY_TITLE[] = "\nQuery:\n";
inline constexpr char QUERY_ROW[] = "  %-20s   %s\n";
inline constexpr char CANT_WRITE_FILE[] = "Failed to open file %s for writing: %s";
inline constexpr char FILE_WRITE_FAILED[] = "Failed to write file %s: %s";
inline constexpr char WRITING_FILE[] = "- Writing image file ...\n";
inline constexpr char IMAGE_NOT_FULL[] = "Errors detected in the eeprom image - Image file may not be full";
inline constexpr char READ_FAILED[] = "Read failed: %s";
inline constexpr char READ_BLOCK_NAME[] = "ReadBlock";

// Checks that an image, its EEPROM table and the switch agree before a burn writes.
inline constexpr char TABLE_EMPTY[] = "The image's EEPROM table names no EEPROM";
inline constexpr char TABLE_GAP[] = "The image's EEPROM table is broken: entry %d is empty, but entry %d is not";
inline constexpr char TABLE_BAD_ADDRESS[] = "The image's EEPROM table is broken: entry %d names I2C address %02x";
inline constexpr char TABLE_NO_SIZE[] = "The image's EEPROM table is broken: entry %d (EEPROM %02x) has no size";
inline constexpr char TABLE_TOO_LARGE[] =
    "The image's EEPROM table is broken: entry %d gives EEPROM %02x %x bytes, more than the 64 KB an EEPROM offset "
    "reaches";
inline constexpr char TABLE_TWICE[] = "The image's EEPROM table is broken: EEPROM %02x is named twice";
inline constexpr char FIRST_BLOCK_ELSEWHERE[] =
    "The image's first block is in EEPROM %02x, but its EEPROM table begins with EEPROM %02x";
inline constexpr char BLOCK_OUTSIDE_TABLE[] =
    "Block \"%s\" (EEPROM %02x, offset %x, %x bytes) lies outside the image's EEPROM table";
inline constexpr char BOOTS_ELSEWHERE[] =
    "The image's EEPROM table begins with EEPROM %02x, but the switch boots from EEPROM %02x";
inline constexpr char EEPROM_ABSENT[] = "EEPROM %02x of the image's EEPROM table does not answer on the switch: %s";
inline constexpr char TABLE_DIFFERS[] =
    "The image's EEPROM table differs from the switch's: entry %d is EEPROM %02x of %x bytes in the image, EEPROM "
    "%02x of %x bytes on the switch";
inline constexpr char COPY_OVERLAPS[] = "The image (%x bytes) does not fit before the secondary copy at address %x";
inline constexpr char COPY_PAST_END[] =
    "The image (%x bytes) does not fit into the EEPROMs from the secondary copy at address %x (%x bytes in all)";
inline constexpr char DEVICE_TYPE_DIFFERS[] = "The image file %s is for device %u, but the switch's device id is %u";
inline constexpr char DEVICE_ID_FAILED[] = "Failed to read the switch's device id: %s";

// Front end.
inline constexpr char EEBURN_VERSION[] = "1.0.2";
inline constexpr char EEBURN_REVISION[] = "$Revision: 2676 $";
inline constexpr char VERSION[] = "%s: %s .";
inline constexpr char VERSION_REVISION[] = " SVN %s";
inline constexpr char ERROR_LINE[] = "-E- %s\n";
inline constexpr char MISSING_PARAMETER[] = "Missing parameter after \"%s\" switch";
inline constexpr char BAD_HEX_SWITCH[] = "Bad argument for %s flag (%s). Expecting a hexadecimal integer.";
inline constexpr char INVALID_SWITCH[] = "Invalid switch \"%s\" is specified.\n";
inline constexpr char NO_COMMAND[] = "No command given. See help for details.";
inline constexpr char INVALID_COMMAND[] = "Invalid command \"%s\".\n";
inline constexpr char WRONG_INPUTS[] = "-E- Command \"%s\" requires %s";
inline constexpr char WRONG_INPUTS_GIVEN[] = ", but %s %s given.\n";
inline constexpr char TOO_MANY_ARGUMENTS[] = "-E- Command \"%s\" requires %d arguments, but %d arguments were given\n";
inline constexpr char OPEN_DEVICE_FAILED[] = "Failed to open device %s: %s";
inline constexpr char FX3_FAILED[] = "Failed getting eeproms I2C addresses from FX3 device on I2C address %02x : %s";
inline constexpr char OPEN_IMAGE_FAILED[] = "Failed to open image file %s: %s";
inline constexpr char BURN_FAILED[] = "%sBurn failed: %s\n";
inline constexpr char FAILSAFE_PREFIX[] = "Failsafe ";
inline constexpr char IMAGE_CHECK_FAILED[] = "Image check failed: %s";
inline constexpr char QUERY_FAILED[] = "Image query failed: %s";
inline constexpr char MISSING_COMMAND_PARAMETER[] = "Command \"%s\": Missing parameter <%s> ";
inline constexpr char BAD_RB_ARGUMENT[] = "Bad argument #%d (%s) for rb command (%s). Expecting a hexadecimal integer.";

// The inputs of a command, and the inputs given.
inline constexpr char INPUTS_BOTH[] = "both an image file and a device";
inline constexpr char INPUTS_EITHER[] = "either an image file or a device";
inline constexpr char INPUTS_DEVICE[] = "only a device";
inline constexpr char INPUTS_NONE[] = "nither device nor an image file";
inline constexpr char INPUTS_IMAGE[] = "only an image file";

}  // namespace eeburn_msg
