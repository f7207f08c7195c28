// Every text that fwburn's front end prints, in one place. These are part of
// the tool's interface, byte for byte. Typed texts rather than macros: they stay
// in their namespace, and the compiler still checks printf arguments against them.
#pragma once

namespace fwburn_msg {

// Version output
inline constexpr char FWBURN_VERSION[] = "1.0.2";
// Printed exactly as it stands, dollar sign included: -vv ends in " SVN Revision$".
inline constexpr char FWBURN_REVISION[] = "Revision$";
// Takes the program's path and the version, and has no newline, so that VERSION_REVISION can
// follow on the same line: "fwburn: 1.0.2 . SVN Revision$".
inline constexpr char VERSION[] = "%s: %s .";
inline constexpr char VERSION_REVISION[] = " SVN %s";

// Switches
inline constexpr char INVALID_SWITCH[] = "*** ERROR *** Invalid switch \"%s\" is specified.\n";
// The switch is named in full even when it was typed short: a bare -d or -devi reports "-device".
inline constexpr char MISSED_PARAMETER[] = "Missed parameter after \"%s\" switch\n";
inline constexpr char FOUR_GUIDS[] = "Exactly four GUIDs must be specified.\n";
inline constexpr char BYTEWRITE_ORDER[] =
    "\"-bytewrite\" should be specifies before \"-device\" switch in the command line.\n";
// The second %s is a reason and may be empty: "burn" gives "(burn)" and two spaces, while a number
// over 64 bits adds "Numerical result out of range".
inline constexpr char INVALID_GUID[] = "Invalid GUID syntax (%s) %s \n";
inline constexpr char INVALID_BSN[] = "Invalid BSN. Should be VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n";
inline constexpr char BSN_RANGE[] = "Valid BSN format is: VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n%s.\n";
// Fills the %s of BSN_RANGE, which adds the full stop and the newline, so this text has neither.
// "Day (dd)" and 31 give "Day (dd) should not exceed 31."
inline constexpr char BSN_OVER_MAX[] = "%s should not exceed %u";
inline constexpr char BSN_ZERO[] = "%s can't be zero";

// Commands and their inputs
inline constexpr char NO_COMMAND_WITH_CLEAR[] =
    "*** ERROR *** No command is allowed when -clear_semaphore flag is given.\n";
inline constexpr char NO_COMMAND[] = "*** ERROR *** No command given. See help for details.\n";
inline constexpr char INVALID_COMMAND[] = "*** ERROR *** Invalid command \"%s\".\n";
inline constexpr char NO_COMMAND_WITH_LIST[] = "*** ERROR *** No command is allowed with --list-supported.\n";
// --list-supported
inline constexpr char SUPPORTED_ADAPTERS[] = "Adapters:\n";
inline constexpr char SUPPORTED_ADAPTER_HEADER[] = "  %-9s %-10s %-9s %-15s %s\n";
// The widths repeat those of SUPPORTED_ADAPTER_HEADER, so a width changed in one alone would put
// the columns out of line.
inline constexpr char SUPPORTED_ADAPTER_ROW[] = "  %-9s %-10u %-9s %-15s %d\n";
inline constexpr char SUPPORTED_PARTS[] = "\nFlash parts:\n";
inline constexpr char SUPPORTED_CFI_ROW[] = "  parallel  CFI command set 0x%04x (%s), write buffer up to %u bytes\n";
inline constexpr char SUPPORTED_SPI_ROW[] =
    "  spi       electronic signature 0x%02x: %u KiB a device, up to %u devices, %u KiB sectors\n";
inline constexpr char NO_JSON_FORM[] = "*** ERROR *** Command \"%s\" has no JSON form (--json is for query and verify).\n";
// Only the opening of the message: REQUIRES_END closes it when no input was given, REQUIRES_BUT
// when the wrong ones were. Erase with just an image file prints "requires a device to be
// specified" and then ", but an image file is given."
inline constexpr char REQUIRES[] = "*** ERROR *** Command \"%s\" requires %s to be specified";
inline constexpr char REQUIRES_END[] = ".\n";
// The second %s is the verb, which follows the number of inputs: "an image file is", but "both an
// image file and a device are".
inline constexpr char REQUIRES_BUT[] = ", but %s %s given.\n";
inline constexpr char UNKNOWN_INPUTS_ID[] =
    "*** INTERNAL ERROR *** Unknown command given to CheckCommandInputs() (%d)\n";
// The noun stays plural even for one: rw with two arguments prints "requires 1 arguments, but 2
// arguments were given".
inline constexpr char TOO_MANY_ARGS[] =
    "*** ERROR *** Command \"%s\" requires %d arguments, but %d arguments were given\n";
inline constexpr char UNKNOWN_ARGS_ID[] = "*** INTERNAL ERROR *** Unknown command given to CheckMaxCmdArguments (%d)\n";
inline constexpr char INVALID_COMMAND_ID[] = "*** INTERNAL ERROR *** Invalid command %d.\n";
inline constexpr char UNEXPECTED_FAILURE[] = "*** INTERNAL ERROR *** %s\n";

// Opening the device and the image
inline constexpr char NO_FLASH_TYPE[] = "*** ERROR *** Can't get flash type using device %s\n";
// Unlike NO_FLASH_TYPE, this means that a flash kind was found for the device but its open failed;
// the second %s is that flash object's error.
inline constexpr char CANT_OPEN[] = "*** ERROR *** Can't open %s: %s\n";
inline constexpr char IMAGE_OPEN_FAILED[] = "*** ERROR *** Image file open failed: %s\n";
inline constexpr char SOURCE_IMAGE_FILE[] = "Image file";
inline constexpr char SOURCE_FLASH[] = "Flash";

// Signals
inline constexpr char NO_INTERRUPT[] =
    "\nWarning: This program can not be interrupted.Please wait for its termination.\n";
// Written by the signal handler through write_stdout_unbuffered, not printf, so it can hold no
// arguments.
inline constexpr char RAISING_SIGTERM[] = "\nWarning: Got SIGINT. Raising SIGTERM\n";

// verify, query and dc
inline constexpr char VERIFY_OK[] = "\nFW Image verification succeeded. Image is OK.\n\n";
inline constexpr char VERIFY_FAILED[] =
    "\n*** ERROR *** FW Image verification failed. AN HCA DEVICE CAN NOT BOOT FROM THIS IMAGE.\n";
inline constexpr char QUERY_FAILED[] = "*** ERROR *** %s query (%s) failed: %s\n";
inline constexpr char DC_FAILED[] = "*** ERROR *** Failed dumping FW configuration: %s\n";
inline constexpr char ERR_DC_DISABLED[] = "Executable was compiled with \"dump configuration\" option disabled.";

// Flash maintenance commands
inline constexpr char MISSED_CMD_PARAM[] = "Missed %s parameter after \"%s\" command\n";
inline constexpr char INVALID_ADDRESS[] = "Invalid address \"%s\"\n";
inline constexpr char INVALID_LENGTH[] = "Invalid length \"%s\"\n";
inline constexpr char INVALID_SIZE[] = "Invalid size \"%s\"\n";
inline constexpr char INVALID_DATA[] = "Invalid data \"%s\"\n";
inline constexpr char READ_FAILED[] = "*** ERROR *** Flash read failed: %s\n";
inline constexpr char WRITE_FAILED[] = "*** ERROR *** Flash write failed: %s\n";
inline constexpr char ERASE_FAILED[] = "*** ERROR *** Erase sector failed: %s\n";
inline constexpr char CFI_FAILED[] = "*** ERROR *** Cfi query failed: %s\n";
inline constexpr char WORD[] = "0x%08x\n";
// Ends in a space where WORD ends in a newline, so that more words can follow on the line.
inline constexpr char WORD_IN_LINE[] = "0x%08x ";
inline constexpr char CANT_OPEN_OUTPUT[] = "Can't open ";
inline constexpr char WRITE_ERROR[] = "Write error";

}  // namespace fwburn_msg
