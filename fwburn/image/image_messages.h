// Every text that the image readers, the verify walk, query's report and the
// image file print or leave as an error text. They are
// part of the tool's interface, byte for byte. Format texts are macros so that
// the compiler checks their arguments.
#pragma once

// Reads
#define ERR_READ "%s - read error (%s)\n"
#define LABEL_SIGNATURE "Signature"
#define LABEL_FW_ID "FW ID"
#define LABEL_BOARD_ID "Vendor Specific Data (Board ID)"
#define LABEL_GUID_PTR "GUID PTR"
#define LABEL_GUID_COUNT "Number of GUIDs"
#define LABEL_GUIDS "GUIDS"
#define LABEL_INFO_PTR "INFO PTR"
#define LABEL_INFO_SIZE "Info section size"
#define LABEL_INFO "Info Section"
// A block that would reach past the end of the source.
#define ERR_OUT_OF_LIMITS "Reading 0x%x bytes from address 0x%x is out of image limits (0x%x bytes)"

// Readers
#define ERR_PS_NOT_FAILSAFE "Internal Error: Tried to query PS when image is not failsafe"
#define ERR_NO_VALID_IMAGE "No valid image found."
#define ERR_INSANE_GUID_PTR "Failed to read GUIDs - Insane GUID pointer (%08x). Probably image is corrupted"
#define MSG_INSANE_GUID_COUNT "Failed to read GUIDs - Insane Number of GUIDs (%d)\n"
#define ERR_INFO_PTR_CHECKSUM \
    "Failed to read Info Section - Bad checksum for Info section pointer (%08x). Probably image is corrupted"
#define ERR_INFO_PTR_TOO_LARGE \
    "Failed to read Info Section - Info section pointer (%08x) too large. Probably image is corrupted"

// Verify walk
#define MSG_FAILSAFE_IMAGE "\nFailsafe image:\n\n"
#define MSG_SHORT_IMAGE "\nShort image:\n"
#define PREFIX_INVARIANT "Invariant      "
#define PREFIX_PRIMARY "Primary  "
#define PREFIX_SECONDARY "Secondary"
#define PREFIX_FAILSAFE_IMAGE "               "
#define PREFIX_SHORT_IMAGE "    "
#define LABEL_BOOT2_SHORT "%s /0x%08x/ (BOOT2)"
#define LABEL_BOOT2 "%s /0x%08x-0x%08x (0x%06x)/ (BOOT2)"
#define LABEL_POINTER_SECTOR "%s Pointer Sector /0x%08x/"
#define LABEL_GENERAL_HEADER "%s /0x%08x/ (GeneralHeader)"
#define LABEL_UNKNOWN_SECTION "%s /0x%08x-0x%08x (0x%06x)/ (UNKNOWN SECTION TYPE (%d))"
#define LABEL_SECTION(name) "%s /0x%08x-0x%08x (0x%06x)/ (" name ")"
#define MSG_UNEXPECTED_SIZE "%s /0x%08x/ - unexpected size (0x%x)\n"
#define MSG_WRONG_CRC "%s /0x%08x/ - wrong CRC (exp:0x%x, act:0x%x)\n"
#define MSG_OK "%s - OK\n"
#define MSG_OK_CRC "%s - OK (CRC:0x%04x)\n"
#define MSG_PS_BAD_SIGNATURE "%s Pointer Sector /0x%08x/ - invalid signature (%08x)\n"
#define MSG_PS_WRONG_CRC "%s Pointer Sector /0x%08x/ - wrong CRC (exp:0x%x, act:0x%x)\n"
#define MSG_PS_OK "%s Image /0x%08x-0x%08x (0x%06x)/ (Pointer Sector)- OK\n"
#define MSG_PS_OK_CRC "%s Image /0x%08x-0x%08x (0x%06x)/ (Pointer Sector)- OK (CRC:0x%04x)\n"
// A next-section offset that leads back into sections already walked.
#define MSG_CHAIN_LOOPS "%s /0x%08x/ - section chain does not end (next section offset 0x%x)\n"

// query
#define MSG_IMAGE_TYPE "Image type:      %s\n"
#define IMAGE_TYPE_FAILSAFE "Failsafe"
#define IMAGE_TYPE_SHORT "Short"
#define MSG_FW_VERSION "FW Version:      %d.%d.%d\n"
#define MSG_IS_VERSION "I.S. Version:    %d\n"
#define MSG_DEVICE_ID "Device ID:       %d\n"
#define MSG_CHIP_REVISION "Chip Revision:   %X\n"
#define MSG_GUID_DES "GUID Des:        Node             Port1            "
#define MSG_GUID_DES_PORT2 "Port2            "
#define MSG_GUID_DES_END "Sys image\n"
#define MSG_GUIDS "GUIDs:           "
#define MSG_GUID "%8.8x%8.8x "
#define MSG_BOARD_ID "\nBoard ID:        %s"
#define MSG_BOARD_ID_PSID " (%s)\n"
#define MSG_VSD "VSD:             %s\n"
#define MSG_PSID "PSID:            %s\n"

// The image file
#define ERR_FILE_OPEN "Can't open file \"%s\" - %s\n"
#define ERR_FILE_SIZE "Can't get file size for \"%s\" - %s\n"
#define ERR_FILE_ALIGN "Image size should be 4-bytes aligned. Make sure file %s is in the right format (binary image)"
#define ERR_FILE_READ "Read error on file \"%s\" - %s\n"
#define ERR_FILE_SHORT_READ "Read error on file \"%s\" - read only %d bytes (from %ld)\n"
#define ERR_FILE_NOT_LOADED "read() when not opened"
#define ERR_FILE_LIMITS "Reading 0x%x bytes from address 0x%x is out of image limits (0x%x bytes)"
// A FIFO or a device would block or never end; a directory reads as nothing.
#define ERR_NOT_REGULAR_FILE "Not a regular file"
