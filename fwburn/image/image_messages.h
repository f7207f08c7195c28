// Every text that the image readers, the verify walk, query's report and the image file print or leave as an error
// text. They are part of the tool's interface, byte for byte. Typed texts, not macros: they keep to their namespace,
// and the compiler still checks printf arguments against them.
#pragma once

namespace fwburn_image_msg {

// Reads
inline constexpr char ERR_READ[] = "%s - read error (%s)\n";
inline constexpr char LABEL_SIGNATURE[] = "Signature";
inline constexpr char LABEL_FW_ID[] = "FW ID";
inline constexpr char LABEL_BOARD_ID[] = "Vendor Specific Data (Board ID)";
inline constexpr char LABEL_GUID_PTR[] = "GUID PTR";
inline constexpr char LABEL_GUID_COUNT[] = "Number of GUIDs";
inline constexpr char LABEL_GUIDS[] = "GUIDS";
inline constexpr char LABEL_INFO_PTR[] = "INFO PTR";
inline constexpr char LABEL_INFO_SIZE[] = "Info section size";
inline constexpr char LABEL_INFO[] = "Info Section";
// A block that would reach past the end of the source.
inline constexpr char ERR_OUT_OF_LIMITS[] = "Reading 0x%x bytes from address 0x%x is out of image limits (0x%x bytes)";

// Readers
inline constexpr char ERR_PS_NOT_FAILSAFE[] = "Internal Error: Tried to query PS when image is not failsafe";
inline constexpr char ERR_NO_VALID_IMAGE[] = "No valid image found.";
inline constexpr char ERR_INSANE_GUID_PTR[] =
    "Failed to read GUIDs - Insane GUID pointer (%08x). Probably image is corrupted";
inline constexpr char INSANE_GUID_COUNT[] = "Failed to read GUIDs - Insane Number of GUIDs (%d)\n";
inline constexpr char ERR_INFO_PTR_CHECKSUM[] =
    "Failed to read Info Section - Bad checksum for Info section pointer (%08x). Probably image is corrupted";
inline constexpr char ERR_INFO_PTR_TOO_LARGE[] =
    "Failed to read Info Section - Info section pointer (%08x) too large. Probably image is corrupted";

// Verify walk
inline constexpr char FAILSAFE_IMAGE[] = "\nFailsafe image:\n\n";
inline constexpr char SHORT_IMAGE[] = "\nShort image:\n";
inline constexpr char PREFIX_INVARIANT[] = "Invariant      ";
inline constexpr char PREFIX_PRIMARY[] = "Primary  ";
inline constexpr char PREFIX_SECONDARY[] = "Secondary";
inline constexpr char PREFIX_FAILSAFE_IMAGE[] = "               ";
inline constexpr char PREFIX_SHORT_IMAGE[] = "    ";
inline constexpr char LABEL_BOOT2_SHORT[] = "%s /0x%08x/ (BOOT2)";
inline constexpr char LABEL_BOOT2[] = "%s /0x%08x-0x%08x (0x%06x)/ (BOOT2)";
inline constexpr char LABEL_POINTER_SECTOR[] = "%s Pointer Sector /0x%08x/";
inline constexpr char LABEL_GENERAL_HEADER[] = "%s /0x%08x/ (GeneralHeader)";
// A general section's label: prefix, first and last address, size, and the
// name of its type (below) or the unknown-type text.
inline constexpr char LABEL_SECTION[] = "%s /0x%08x-0x%08x (0x%06x)/ (%s)";
inline constexpr char SECTION_UNKNOWN_TYPE[] = "UNKNOWN SECTION TYPE (%d)";
// Names of the section types 1 to 10, in type order.
inline constexpr const char* SECTION_TYPE_NAMES[] = {
    "DDR", "Configuration", "Jump addresses", "EMT Service", "ROM", "GUID", "Board ID", "User Data",
    "FW Configuration", "Image Info",
};
inline constexpr char SECTION_BOOT2[] = "BOOT2";
inline constexpr char SECTION_POINTER_SECTOR[] = "Pointer Sector";
inline constexpr char UNEXPECTED_SIZE[] = "%s /0x%08x/ - unexpected size (0x%x)\n";
inline constexpr char WRONG_CRC[] = "%s /0x%08x/ - wrong CRC (exp:0x%x, act:0x%x)\n";
inline constexpr char OK[] = "%s - OK\n";
inline constexpr char OK_CRC[] = "%s - OK (CRC:0x%04x)\n";
inline constexpr char PS_BAD_SIGNATURE[] = "%s Pointer Sector /0x%08x/ - invalid signature (%08x)\n";
inline constexpr char PS_WRONG_CRC[] = "%s Pointer Sector /0x%08x/ - wrong CRC (exp:0x%x, act:0x%x)\n";
inline constexpr char PS_OK[] = "%s Image /0x%08x-0x%08x (0x%06x)/ (Pointer Sector)- OK\n";
inline constexpr char PS_OK_CRC[] = "%s Image /0x%08x-0x%08x (0x%06x)/ (Pointer Sector)- OK (CRC:0x%04x)\n";
// A next-section offset that leads back into sections already walked.
inline constexpr char CHAIN_LOOPS[] = "%s /0x%08x/ - section chain does not end (next section offset 0x%x)\n";

// query
inline constexpr char IMAGE_TYPE[] = "Image type:      %s\n";
inline constexpr char IMAGE_TYPE_FAILSAFE[] = "Failsafe";
inline constexpr char IMAGE_TYPE_SHORT[] = "Short";
inline constexpr char FW_VERSION[] = "FW Version:      %d.%d.%d\n";
inline constexpr char IS_VERSION[] = "I.S. Version:    %d\n";
inline constexpr char DEVICE_ID[] = "Device ID:       %d\n";
inline constexpr char CHIP_REVISION[] = "Chip Revision:   %X\n";
inline constexpr char GUID_DES[] = "GUID Des:        Node             Port1            ";
inline constexpr char GUID_DES_PORT2[] = "Port2            ";
inline constexpr char GUID_DES_END[] = "Sys image\n";
inline constexpr char GUIDS[] = "GUIDs:           ";
inline constexpr char GUID[] = "%8.8x%8.8x ";
inline constexpr char BOARD_ID[] = "\nBoard ID:        %s";
inline constexpr char BOARD_ID_PSID[] = " (%s)\n";
inline constexpr char VSD[] = "VSD:             %s\n";
inline constexpr char PSID[] = "PSID:            %s\n";

// The image file
inline constexpr char ERR_FILE_OPEN[] = "Can't open file \"%s\" - %s\n";
inline constexpr char ERR_FILE_SIZE[] = "Can't get file size for \"%s\" - %s\n";
inline constexpr char ERR_FILE_ALIGN[] =
    "Image size should be 4-bytes aligned. Make sure file %s is in the right format (binary image)";
inline constexpr char ERR_FILE_READ[] = "Read error on file \"%s\" - %s\n";
inline constexpr char ERR_FILE_SHORT_READ[] = "Read error on file \"%s\" - read only %d bytes (from %ld)\n";
inline constexpr char ERR_FILE_NOT_LOADED[] = "read() when not opened";
inline constexpr char ERR_FILE_LIMITS[] = "Reading 0x%x bytes from address 0x%x is out of image limits (0x%x bytes)";
// A FIFO or a device would block or never end; a directory reads as nothing.
inline constexpr char ERR_NOT_REGULAR_FILE[] = "Not a regular file";

}  // namespace fwburn_image_msg
