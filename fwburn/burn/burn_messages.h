// Every text that the burn commands (burn, bb) and the failsafe burn print, log or leave as an error text, in one
// place. They are part of the tool's interface, byte for byte. Typed texts, not macros: they keep to their
// namespace, and the compiler still checks printf arguments against them.
#pragma once

namespace fwburn_burn_msg {

// burn: the image and the flash
inline constexpr char NOT_VALID_IMAGE[] = "*** ERROR *** %s: Not a valid image file (%s)\n";
// The flash's sector size comes first, then the image's; both are hexadecimal, so swapped
// arguments would not be noticed by the compiler.
inline constexpr char SECTOR_SIZE_DIFFERS[] =
    "*** ERROR *** Flash sector size(0x%x) differs from sector size defined in the image (0x%x).\n"
    "              This means that the given FW file is not configured to work with the burnt HCA board "
    "type.\n";
// The arguments are the image's name, the device ID the image is for and the board's own ID. The
// IDs are printed in decimal.
inline constexpr char DEVICE_ID_DIFFERS[] =
    "*** ERROR *** The image %s is for device %u, but the board's device id is %u.\n"
    "              An image built for another device does not boot on this board.\n";
inline constexpr char NO_FLASH_GUIDS[] =
    "*** ERROR *** Can't extract GUIDS info from flash. Please specify GUIDs (using command line flags -guid(s) ). \n";
// The indent puts this line under the text that follows "*** ERROR *** " in the message before it.
inline constexpr char CANT_BURN_FAILSAFE[] =
    "              Can't burn in a failsafe mode. Please use \"-nofs\" flag to burn in a none failsafe mode.\n";
inline constexpr char NO_FLASH_VSD[] = "*** ERROR *** Can't extract VSD/PSID info from flash.\n";
inline constexpr char NO_FLASH_VSD_WARNING[] =
    "*** WARNING *** Can't extract VSD/PSID info from flash.\n\n"
    "    To use a specific VSD, abort and re-burn specifying the\n"
    "    needed info (using command line flags -vsd / -use_image_ps).\n"
    "    You can also continue burn using blank VSD.\n";
inline constexpr char Q_BLANK_VSD[] = "\n    Continue burn using a blank VSD ? (y/n) ";
// This label and NEW_VERSION are padded to the same 34 characters, so the two versions stand under
// each other. Neither ends the line; VERSION_NUMBER or VERSION_NA does.
inline constexpr char CURRENT_VERSION[] = "    Current FW version on flash:  ";
inline constexpr char NEW_VERSION[] = "    New FW version:               ";
inline constexpr char VERSION_NUMBER[] = "%d.%d.%d\n";
inline constexpr char VERSION_NA[] = "N/A\n";
inline constexpr char SHORT_IMAGE_FAILSAFE[] =
    "*** ERROR *** Failsafe burn failed: FW Image on flash is short.\n"
    "It is impossible to burn a short image in a failsafe mode.\n"
    "If you want to burn in non failsafe mode, use the \"-nofs\" switch.\n";
inline constexpr char FLASH_ACCESS_FAILED[] = "*** ERROR *** Flash access failed during burn: %s\n";
inline constexpr char FAILSAFE_FAILED[] =
    "*** ERROR *** Failsafe burn failed: %s\n"
    "If you want to burn in non failsafe mode, use the \"-nofs\" switch.\n";
// The failsafe burn copies exactly the size a pointer sector gives.
inline constexpr char ERR_PS_IMAGE_OUTSIDE[] =
    "%s pointer sector gives an image of 0x%x bytes at 0x%x, past the end of the file (0x%x bytes)";
// The arguments are the sector's name, the size and start that the pointer sector gives, and the
// end that the sections really reach.
inline constexpr char ERR_PS_SIZE_SHORT[] =
    "%s pointer sector gives an image of 0x%x bytes at 0x%x, but its sections end at 0x%x";
// The patches are checked before the first flash write.
inline constexpr char PATCHED_NOT_VALID[] =
    "*** ERROR *** The image patched with the board's fields does not verify (%s). Nothing was burnt.\n";
// The pointer sector fields are this long; a longer text would be cut short silently.
inline constexpr char VSD_TOO_LONG[] =
    "*** ERROR *** The VSD given is %zu characters long; at most %zu characters fit.\n";
// Both counts are printed with %zu and must be passed as size_t, with the given length before the
// limit.
inline constexpr char PSID_TOO_LONG[] =
    "*** ERROR *** The PSID given is %zu characters long; at most %zu characters fit.\n";

// GUID patch
inline constexpr char PS_NOT_VALID[] = "%s pointer section not valid\n";
// The pointer is padded to eight digits, so 0x1234 is shown as 00001234.
inline constexpr char INSANE_GUID_POINTER[] = "%s image - insane GUID pointer (%08x)\n";
inline constexpr char INSANE_GUID_NUMBER[] = "%s image - insane number of GUIDs (%d)\n";
inline constexpr char NOT_GUID_SECTION[] =
    "%s image - GUID pointer (%08x) does not point to a GUID section of the image\n";
// A GUID takes two 32-bit words, so 3 GUIDs make 6 words and 4 make 8.
inline constexpr char GUID_SECTION_SIZE[] =
    "%s image - GUID section of %u words; it must hold 3 or 4 GUIDs (6 or 8 words)\n";
// Four GUIDs take 8 words; the two MAC addresses add two words each, which gives 12.
inline constexpr char NEW_GEN_GUID_SECTION_SIZE[] =
    "%s image - GUID section of %u words; it must hold 4 GUIDs, with or without 2 MAC addresses (8 or 12 words)\n";
// The longest name put into the "%-9s" log lines is "Secondary" with nine characters. A longer one
// would push the dash out of its column.
inline constexpr char NAME_PRIMARY[] = "Primary";
inline constexpr char NAME_SECONDARY[] = "Secondary";
inline constexpr char FULL_IMAGE[] = "\nFull image:\n\n";
inline constexpr char SHORT_IMAGE_GUIDS[] = "\nShort image:\n\n";
inline constexpr char OLD_IMAGE[] = "    Old image!!!! Only %d GUIDs may be set.\n";
inline constexpr char CURRENT_GUIDS[] = "    Current GUIDs are:\n";
inline constexpr char ABOUT_TO_BURN_GUIDS[] = "\n    You are about to burn the image with the following GUIDs:\n";
inline constexpr char BURN_WITH_GUIDS[] = "\n    Burn image with the following GUIDs:\n";
// A GUID is printed as two 32-bit halves, the high one first. Each is zero-filled to eight digits:
// the halves 1 and 2 give 0000000100000002.
inline constexpr char GUID_NODE[] = "        Node:      %8.8x%8.8x\n";
inline constexpr char GUID_PORT1[] = "        Port1:     %8.8x%8.8x\n";
inline constexpr char GUID_PORT2[] = "        Port2:     %8.8x%8.8x\n";
inline constexpr char GUID_SYS_IMAGE[] = "        Sys.Image: %8.8x%8.8x\n";
inline constexpr char Q_IS_IT_OK[] = "\n    Is it OK ? (y/n) [n] : ";

// VSD/PSID patch
inline constexpr char REPLACE_IMAGE_PSID[] =
    "\n    You are about to replace current PSID in the image file - \"%s\" with a different PSID - \"%s\".\n"
    "    Note: It is highly recommended NOT to change the image PSID.\n";
inline constexpr char REPLACE_FLASH_PSID[] =
    "\n    You are about to replace current PSID in flash - \"%s\" with a different PSID - \"%s\".\n";

// Plain burn (burn -nofs, bb)
inline constexpr char BLOCK_BURN[] =
    "Block burn: The given image will be burnt as is. No fields (such\n"
    "as GUIDS,VSD) are taken from current image on flash.\n";
inline constexpr char NOT_FAILSAFE[] =
    "Burn process will not be failsafe. No checks are performed.\n"
    "ALL flash, including Invariant Sector will be overwritten.\n"
    "If this process fails computer may remain in unoperatable state.\n";
inline constexpr char Q_ARE_YOU_SURE[] = "\nAre you sure ? (y/n) [n] : ";
inline constexpr char NON_FAILSAFE_FAILED[] = "*** ERROR *** Non failsafe burn failed: %s\n";

// Failsafe burn: log lines
inline constexpr char LOG_FAILED[] = "FAILED\n\n";
// Printed when the old signature cannot be cleared, which happens before new data for that image
// is written.
inline constexpr char LOG_FAILED_INVALIDATING[] = "FAILED (Invalidating signature)\n\n";
inline constexpr char LOG_FAILED_SHORT[] = "FAILED\n";
// This text and the next tell which signature failed after a burn over two invalid images. When
// the SPS one fails, the PPS has already been signed.
inline constexpr char LOG_FAILED_PPS_SIGNATURE[] = "FAILED (PPS Signature)\n\n";
inline constexpr char LOG_FAILED_SPS_SIGNATURE[] = "FAILED (SPS Signature)\n\n";
// The labels of these steps stop after the dash without a newline, and the outcome is printed
// later on the same line. The padding puts the dash in the same column for the pointer sector,
// burning and restoring lines.
inline constexpr char LOG_READ_IS[] = "\nRead and verify Invariant Sector               - ";
inline constexpr char LOG_READ_PS[] = "Read and verify PPS/SPS in flash               - ";
inline constexpr char LOG_OK[] = "OK\n";
// Takes the place of LOG_OK on the label's line; the mismatch details follow below it.
inline constexpr char LOG_DIFF_DETECTED[] = "DIFF DETECTED\n\n";
inline constexpr char LOG_BURN_IMAGE[] = "Burning %-9s FW image without signatures  - ";
// Moves back four columns and writes four characters, "OK" and two spaces, so a progress figure
// such as "100%" is fully covered.
inline constexpr char LOG_PROGRESS_OK[] = "\b\b\b\bOK  \n";
inline constexpr char LOG_RESTORING_SIGNATURE[] = "Restoring %-9s signature                  - ";
// Has no backspaces, because the signature step it ends is run without a progress display.
inline constexpr char LOG_OK_WIDE[] = "OK  \n";
inline constexpr char LOG_BURN_NO_SIGNATURES[] = "Burn FW image without signatures - ";
inline constexpr char LOG_RESTORE_SIGNATURES[] = "Restore right signatures         - ";
inline constexpr char LOG_REPARABLE[] = "Reparable Error Detected.\n";
// The two numbers are flags, 1 for a signed pointer sector and 0 for an unsigned one, primary
// first.
inline constexpr char LOG_BAD_FLASH_STATE[] = "Bad flash state: Valid images = (%d,%d).\n";
// In a single-image burn, "first" goes with the PPS and the place right after the pointer sectors,
// "second" with the SPS and the place behind that image.
inline constexpr char NAME_FIRST[] = "first";
inline constexpr char NAME_SECOND[] = "second";
// Repair copy and its erase-cleared steps
inline constexpr char LOG_REPAIRING[] = "Repairing: Copy %s image to %s     -";
inline constexpr char NAME_COPY_PRIMARY[] = "primary";
inline constexpr char NAME_COPY_SECONDARY[] = "secondary";
inline constexpr char NAME_PPS[] = "PPS";
inline constexpr char NAME_SPS[] = "SPS";
inline constexpr char LOG_READ_PS_STEP[] = "\b READ %s ";
// The STEP texts are formatted to count characters and are not shown. With "PPS" this gives " READ
// PPS 100%", 14 characters and so 14 backspaces. Each must match what its LOG step and the
// progress figure put on the screen.
inline constexpr char STEP_READ_PS[] = " READ %s 100%%";
inline constexpr char LOG_READ_FW_STEP[] = " READ FW ";
inline constexpr char STEP_READ_FW[] = " READ FW 100%%";
inline constexpr char LOG_WRITE_FW_STEP[] = "\b WRITE FW ";
inline constexpr char STEP_WRITE_FW[] = " WRITE FW 100%%";
inline constexpr char LOG_WRITE_PS_STEP[] = "\b WRITE %s ";
inline constexpr char STEP_WRITE_PS[] = " WRITE %s 100%%";
inline constexpr char LOG_SIGNATURE_STEP[] = "\b SIGNATURE     ";
// The five trailing spaces count too: 15 characters make 15 backspaces. Change this text and
// LOG_SIGNATURE_STEP together.
inline constexpr char STEP_SIGNATURE[] = " SIGNATURE     ";
inline constexpr char LOG_COPY_OK[] = " OK       \n";

// Failsafe burn: printed texts and questions
inline constexpr char IS_MISMATCH[] =
    " Invariant sector mismatch. Address 0x%x  in image: 0x%08x, while in flash: 0x%08x\n\n";
// Follows each mismatch, whether or not the user asked to skip the invariant sector; one of the
// two skip texts below comes next.
inline constexpr char IS_CANT_BURN[] =
    " The invariant sector can not be burnt in a failsafe manner.\n"
    " To force burn of the invariant sector, rerun with -nofs flag.\n";
// Shown when skipping was requested, just before the question; IS_SKIP_HINT is shown instead when
// it was not, and the burn then stops.
inline constexpr char IS_SKIP_ALLOWED[] =
    " You can also continue to update the FW without updating the invariant sector.\n"
    " See the firmware release notes for more details.\n\n";
inline constexpr char Q_CONTINUE_SKIP_IS[] = " Do you want to continue  ? ";
inline constexpr char IS_SKIP_HINT[] =
    " You can also update the FW without updating the invariant sector by\n"
    " specifying the -skip_is flag.\n"
    " See the firmware release notes for more details.\n\n";
inline constexpr char BOTH_INVALID[] =
    "\nBoth images (primary and secondary) are invalid in flash.\n"
    "The burning can't be failsafe, but it is harmless for host.\n";
inline constexpr char Q_CONTINUE_BOTH_INVALID[] = "\n    Do you want to continue ? (y/n) [n] : ";

// Failsafe burn: error texts
inline constexpr char ERR_IMAGE_TOO_SMALL[] = "Image is too small.";
inline constexpr char ERR_IS_SIGNATURE[] = "Flash has wrong signature in Invariant Sector (Expected %08x, got %08x).";
inline constexpr char ERR_IS_MISMATCH[] = "Invariant sector mismatch";
inline constexpr char ERR_BAD_IMAGE_SIGNATURE[] = "Bad image file given: signature in %s is 0x%08x (should be 0x%08x)";
// The number is the pointer sector's index, 0 for the PPS and 1 for the SPS.
inline constexpr char ERR_COPY_BAD_SIGNATURE[] = "Can't copy image. Pointer sector %d signature is bad (%08x).";
inline constexpr char ERR_INVALID_IMAGE_SMALL[] = "Invalid image: too small.";
inline constexpr char ERR_INVALID_IMAGE_SIZES[] = "Invalid image: two FW images should be in a same size.";
// Same wording as LOG_BAD_FLASH_STATE without the newline: that one is printed, this one is left
// as the error text.
inline constexpr char ERR_BAD_FLASH_STATE[] = "Bad flash state: Valid images = (%d,%d).";
// A pointer sector whose image does not lie inside the flash cannot be copied.
inline constexpr char ERR_COPY_OUTSIDE[] =
    "Can't copy image. Pointer sector %d gives an image of 0x%x bytes at 0x%x, outside the flash.";
// Writing here would destroy the one image the adapter can boot from meanwhile.
inline constexpr char ERR_OVERLAPS_VALID[] =
    "Can't write 0x%x bytes at 0x%x: they overlap the valid image at 0x%x (0x%x bytes) that the burn relies on.";

}  // namespace fwburn_burn_msg
