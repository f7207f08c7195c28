// The texts of eeburn's operations: progress lines, questions, tables and
// their failures. They are part of the interface: byte for byte.
#pragma once

namespace eeburn_burn_msg {

// Progress line.
inline constexpr char PROGRESS_SPINNER[] = "-\\|/-\\|/";
// The carriage return without a line feed makes each update overwrite the one before it; the
// arguments are the spinner character, then the label.
inline constexpr char PROGRESS_HEAD[] = "\r%c %s - ";
inline constexpr char PROGRESS_END[] = " %s \n";
// The percent sign comes before the number, which has at least two digits: 7 prints as %07.
inline constexpr char PROGRESS_PERCENT[] = "%%%02u";

// Progress labels.
inline constexpr char LABEL_CHECK_PRIMARY[] = "Checking primary image    ";
// The check, burn and verify labels for both images are padded to 26 characters, so that what
// follows them stays in one column.
inline constexpr char LABEL_CHECK_SECONDARY[] = "Checking secondary image  ";
inline constexpr char LABEL_BURN_PRIMARY[] = "Burning primary image     ";
inline constexpr char LABEL_BURN_SECONDARY[] = "Burning secondary image   ";
inline constexpr char LABEL_VERIFY_PRIMARY[] = "Verifying primary image   ";
inline constexpr char LABEL_VERIFY_SECONDARY[] = "Verifying secondary image ";
// This label and the next are padded to 13 characters as a pair of their own.
inline constexpr char LABEL_BURN_BLOCK[] = "Burning Image";
inline constexpr char LABEL_VERIFY_BLOCK[] = "Verifying    ";
// The two reading labels share a width of 25.
inline constexpr char LABEL_READ_PRIMARY[] = "Reading primary image    ";
inline constexpr char LABEL_READ_SECONDARY[] = "Reading secondary image  ";

// Operations.
inline constexpr char QUESTION_OK[] = "\n    Is it OK ? (y/n) [n] : ";
inline constexpr char BAD_FILE_IMAGE[] = "Bad image in file %s: %s";
// Takes two I2C addresses, printed as bare hex digits without a 0x prefix.
inline constexpr char BOTH_INVALID[] =
    "Both images on eeproms %02x and %02x are not valid. Can not perform failsafe burn.";
inline constexpr char FILE_FIELDS_FAILED[] = "Failed get special fields from the given image file: %s";
inline constexpr char EEPROM_FIELDS_FAILED[] = "Failed get special fields from the eeprom image: %s";
// The current PSID comes first and the new one second; both are strings, so the compiler would not
// notice a swap.
inline constexpr char REPLACE_PSID[] =
    "\n    You are about to replace current PSID in eeprom - \"%s\" with a different PSID - \"%s\".\n";
inline constexpr char CANT_READ_FIELD[] = "Can not read field \"%s\" from the eeprom";
// Takes three strings in this order: field name, current value, new value.
inline constexpr char REPLACE_FIELD[] =
    "\n    You are about to replace %s in eeprom:\n Current value: %s\n New value:     %s\n";
inline constexpr char CANT_MAP_SECONDARY[] = "Can't map secondary eeprom i2c address (%02x).";
inline constexpr char PLL_WRITE_FAILED[] = "EEprom write failed: %s";
// The address is padded to six hex digits, so 0x1F40 prints as 001f40, while DEVICE_MISMATCH
// leaves its offset unpadded.
inline constexpr char LINEAR_MISMATCH[] = "Address %06x: Expected %02x, got %02x";
inline constexpr char DEVICE_MISMATCH[] = "Eeprom %02x, Offset %x: Expected %02x, got %02x";
inline constexpr char PRIMARY_TITLE[] = "Primary Image:\n";
inline constexpr char SECONDARY_TITLE[] = "\nSecondary Image:\n";
inline constexpr char NO_VALID_IMAGE[] = "No valid image.";
inline constexpr char QUERY_TITLE[] = "\nQuery:\n";
// The name is left-aligned in 20 columns; a longer one is not cut but pushes its value to the
// right.
inline constexpr char QUERY_ROW[] = "  %-20s   %s\n";
inline constexpr char CANT_WRITE_FILE[] = "Failed to open file %s for writing: %s";
inline constexpr char FILE_WRITE_FAILED[] = "Failed to write file %s: %s";
inline constexpr char WRITING_FILE[] = "- Writing image file ...\n";
inline constexpr char IMAGE_NOT_FULL[] = "Errors detected in the eeprom image - Image file may not be full";
inline constexpr char READ_FAILED[] = "Read failed: %s";
inline constexpr char READ_BLOCK_NAME[] = "ReadBlock";

}  // namespace eeburn_burn_msg
