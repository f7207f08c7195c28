// The texts of eeburn's front end, in one place. They are part of the
// interface: byte for byte. Each room below keeps its own texts.
#pragma once

namespace eeburn_msg {

// Front end.
inline constexpr char EEBURN_VERSION[] = "1.0.2";
inline constexpr char EEBURN_REVISION[] = "$Revision: 2676 $";
// Neither this text nor VERSION_REVISION ends the line, so the revision can follow the version and
// the caller supplies the newline.
inline constexpr char VERSION[] = "%s: %s .";
inline constexpr char VERSION_REVISION[] = " SVN %s";
// Adds the prefix and the newline itself. A text that already ends in a newline leaves an empty
// line when put through it.
inline constexpr char ERROR_LINE[] = "-E- %s\n";
inline constexpr char MISSING_PARAMETER[] = "Missing parameter after \"%s\" switch";
inline constexpr char BAD_HEX_SWITCH[] = "Bad argument for %s flag (%s). Expecting a hexadecimal integer.";
inline constexpr char INVALID_SWITCH[] = "Invalid switch \"%s\" is specified.\n";
inline constexpr char NO_COMMAND[] = "No command given. See help for details.";
inline constexpr char INVALID_COMMAND[] = "Invalid command \"%s\".\n";
// Carries its own "-E- " prefix and has no newline; WRONG_INPUTS_GIVEN continues the sentence from
// its comma and ends the line.
inline constexpr char WRONG_INPUTS[] = "-E- Command \"%s\" requires %s";
inline constexpr char WRONG_INPUTS_GIVEN[] = ", but %s %s given.\n";
inline constexpr char TOO_MANY_ARGUMENTS[] = "-E- Command \"%s\" requires %d arguments, but %d arguments were given\n";
inline constexpr char OPEN_DEVICE_FAILED[] = "Failed to open device %s: %s";
// The address is padded to two digits, so 5 is shown as 05.
inline constexpr char FX3_FAILED[] = "Failed getting eeproms I2C addresses from FX3 device on I2C address %02x : %s";
inline constexpr char OPEN_IMAGE_FAILED[] = "Failed to open image file %s: %s";
// The first argument is a prefix or an empty text. FAILSAFE_PREFIX brings its own trailing space,
// giving "Failsafe Burn failed: ".
inline constexpr char BURN_FAILED[] = "%sBurn failed: %s\n";
inline constexpr char FAILSAFE_PREFIX[] = "Failsafe ";
inline constexpr char IMAGE_CHECK_FAILED[] = "Image check failed: %s";
inline constexpr char QUERY_FAILED[] = "Image query failed: %s";
inline constexpr char MISSING_COMMAND_PARAMETER[] = "Command \"%s\": Missing parameter <%s> ";
inline constexpr char BAD_RB_ARGUMENT[] = "Bad argument #%d (%s) for rb command (%s). Expecting a hexadecimal integer.";

// The inputs of a command, and the inputs given.
inline constexpr char INPUTS_BOTH[] = "both an image file and a device";
// These phrases are worded to fit both after "requires" and after "but", so one set serves both
// halves of the message.
inline constexpr char INPUTS_EITHER[] = "either an image file or a device";
inline constexpr char INPUTS_DEVICE[] = "only a device";
inline constexpr char INPUTS_NONE[] = "nither device nor an image file";
inline constexpr char INPUTS_IMAGE[] = "only an image file";

}  // namespace eeburn_msg
