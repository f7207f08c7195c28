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

// Signals
#define MSG_NO_INTERRUPT "\nWarning: This program can not be interrupted.Please wait for its termination.\n"
#define MSG_RAISING_SIGTERM "\nWarning: Got SIGINT. Raising SIGTERM\n"

// verify, query and dc
#define MSG_VERIFY_OK "\nFW Image verification succeeded. Image is OK.\n\n"
#define MSG_VERIFY_FAILED "\n*** ERROR *** FW Image verification failed. AN HCA DEVICE CAN NOT BOOT FROM THIS IMAGE.\n"
#define MSG_QUERY_FAILED "*** ERROR *** %s query (%s) failed: %s\n"
#define MSG_DC_FAILED "*** ERROR *** Failed dumping FW configuration: %s\n"
#define ERR_DC_DISABLED "Executable was compiled with \"dump configuration\" option disabled."

// Flash maintenance commands
#define MSG_MISSED_CMD_PARAM "Missed %s parameter after \"%s\" command\n"
#define MSG_INVALID_ADDRESS "Invalid address \"%s\"\n"
#define MSG_INVALID_LENGTH "Invalid length \"%s\"\n"
#define MSG_INVALID_SIZE "Invalid size \"%s\"\n"
#define MSG_INVALID_DATA "Invalid data \"%s\"\n"
#define MSG_READ_FAILED "*** ERROR *** Flash read failed: %s\n"
#define MSG_WRITE_FAILED "*** ERROR *** Flash write failed: %s\n"
#define MSG_ERASE_FAILED "*** ERROR *** Erase sector failed: %s\n"
#define MSG_CFI_FAILED "*** ERROR *** Cfi query failed: %s\n"
#define MSG_WORD "0x%08x\n"
#define MSG_WORD_IN_LINE "0x%08x "
#define MSG_CANT_OPEN_OUTPUT "Can't open "
#define MSG_WRITE_ERROR "Write error"

// Help texts (help_text.cpp)
void print_usage();
void print_extended_help();
