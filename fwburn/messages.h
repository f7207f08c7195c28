// Every text that fwburn's front end prints, in one place. These are part of
// the tool's interface, byte for byte. Format texts are macros so that the
// compiler checks their arguments.
#pragma once

// Version output
#define FWBURN_VERSION "1.0.2"
#define FWBURN_REVISION "Revision$"
#define MSG_VERSION "%s: %s ."
#define MSG_VERSION_REVISION " SVN %s"

// Switches
#define MSG_INVALID_SWITCH "*** ERROR *** Invalid switch \"%s\" is specified.\n"
#define MSG_MISSED_PARAMETER "Missed parameter after \"%s\" switch\n"
#define MSG_FOUR_GUIDS "Exactly four GUIDs must be specified.\n"
#define MSG_BYTEWRITE_ORDER "\"-bytewrite\" should be specifies before \"-device\" switch in the command line.\n"
#define MSG_INVALID_GUID "Invalid GUID syntax (%s) %s \n"
#define MSG_INVALID_BSN "Invalid BSN. Should be VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n"
#define MSG_BSN_RANGE "Valid BSN format is: VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n%s.\n"
#define BSN_OVER_MAX "%s should not exceed %u"
#define BSN_ZERO "%s can't be zero"

// Commands and their inputs
#define MSG_NO_COMMAND_WITH_CLEAR "*** ERROR *** No command is allowed when -clear_semaphore flag is given.\n"
#define MSG_NO_COMMAND "*** ERROR *** No command given. See help for details.\n"
#define MSG_INVALID_COMMAND "*** ERROR *** Invalid command \"%s\".\n"
#define MSG_REQUIRES "*** ERROR *** Command \"%s\" requires %s to be specified"
#define MSG_REQUIRES_END ".\n"
#define MSG_REQUIRES_BUT ", but %s %s given.\n"
#define MSG_UNKNOWN_INPUTS_ID "*** INTERNAL ERROR *** Unknown command given to CheckCommandInputs() (%d)\n"
#define MSG_TOO_MANY_ARGS "*** ERROR *** Command \"%s\" requires %d arguments, but %d arguments were given\n"
#define MSG_UNKNOWN_ARGS_ID "*** INTERNAL ERROR *** Unknown command given to CheckMaxCmdArguments (%d)\n"
#define MSG_INVALID_COMMAND_ID "*** INTERNAL ERROR *** Invalid command %d.\n"
#define MSG_UNEXPECTED_FAILURE "*** INTERNAL ERROR *** %s\n"

// Opening the device and the image
#define MSG_NO_FLASH_TYPE "*** ERROR *** Can't get flash type using device %s\n"
#define MSG_CANT_OPEN "*** ERROR *** Can't open %s: %s\n"
#define MSG_IMAGE_OPEN_FAILED "*** ERROR *** Image file open failed: %s\n"
#define SOURCE_IMAGE_FILE "Image file"
#define SOURCE_FLASH "Flash"

// Flash kind detection
#define MSG_DETECT_CANT_OPEN "*** ERROR *** Can't open %s: %s\n"
#define MSG_FLASH_TYPE_UNSUPPORTED "*** ERROR *** flash of type %s not supported.\n"
#define MSG_CORRUPTED_DEVICE_ID "*** ERROR *** Read a corrupted device id (0x%x). Probably HW/PCI access problem\n"
#define MSG_DEVICE_TYPE_UNSUPPORTED "*** ERROR *** Device type %d not supported.\n"

// Signals
#define MSG_NO_INTERRUPT "\nWarning: This program can not be interrupted.Please wait for its termination.\n"
#define MSG_RAISING_SIGTERM "\nWarning: Got SIGINT. Raising SIGTERM\n"

// Error texts of the image and flash objects
#define ERR_ADDRESS_ALIGN "Address should be 4-bytes aligned."
#define ERR_LENGTH_ALIGN "Length should be 4-bytes aligned."
#define ERR_NOT_OPENED "Not opened"
#define ERR_FILE_OPEN "Can't open file \"%s\" - %s\n"
// A FIFO or a device would block or never end; a directory reads as nothing.
#define ERR_NOT_REGULAR_FILE "Not a regular file"
#define ERR_FILE_SIZE "Can't get file size for \"%s\" - %s\n"
#define ERR_FILE_ALIGN "Image size should be 4-bytes aligned. Make sure file %s is in the right format (binary image)"
#define ERR_FILE_READ "Read error on file \"%s\" - %s\n"
#define ERR_FILE_SHORT_READ "Read error on file \"%s\" - read only %d bytes (from %ld)\n"
#define ERR_FILE_NOT_LOADED "read() when not opened"
#define ERR_FILE_LIMITS "Reading 0x%x bytes from address 0x%x is out of image limits (0x%x bytes)"
#define ERR_SOURCE_OPEN "open() is not supported by this source"
#define ERR_DEVICE_OPEN "Can't open device %s: %s"
#define ERR_SEMAPHORE \
    "Can not obtain Flash semaphore (63). You can run \"fwburn -clear_semaphore -d <device>\" to force semaphore " \
    "unlock. See help for details."
#define MSG_FORCE_LOCK "Warning: Taking flash lock even though semaphore is set.\n"
#define ERR_WRITE_EXCEEDS "Trying to write %d bytes to address 0x%x, which exceeds flash size (0x%x)."
// The bank lines keep only the low bank bits: an address past the flash would
// otherwise wrap onto a lower bank and read, write or erase the wrong sector.
#define ERR_BEYOND_FLASH "Address 0x%x is beyond the end of the flash (0x%x bytes)."
#define ERR_FLASH_WRITE "Flash write failed: %s"

// Progress display
#define PROGRESS_START "000%%"
#define PROGRESS_STEP "\b\b\b\b%03d%%"
#define PROGRESS_DONE "\b\b\b\b100%%"

// Help texts (help_text.cpp)
void print_usage();
void print_extended_help();
