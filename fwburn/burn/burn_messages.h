// Every text that the burn commands (burn, bb) and the failsafe burn print,
// log or leave as an error text, in one place. They are part of the tool's
// interface, byte for byte. Format texts are macros so that the compiler
// checks their arguments.
#pragma once

// burn: the image and the flash
#define MSG_NOT_VALID_IMAGE "*** ERROR *** %s: Not a valid image file (%s)\n"
#define MSG_SECTOR_SIZE_DIFFERS                                                                             \
    "*** ERROR *** Flash sector size(0x%x) differs from sector size defined in the image (0x%x).\n"         \
    "              This means that the given FW file is not configured to work with the burnt HCA board " \
    "type.\n"
#define MSG_NO_FLASH_GUIDS \
    "*** ERROR *** Can't extract GUIDS info from flash. Please specify GUIDs (using command line flags -guid(s) ). \n"
#define MSG_CANT_BURN_FAILSAFE \
    "              Can't burn in a failsafe mode. Please use \"-nofs\" flag to burn in a none failsafe mode.\n"
#define MSG_NO_FLASH_VSD "*** ERROR *** Can't extract VSD/PSID info from flash.\n"
#define MSG_NO_FLASH_VSD_WARNING                                        \
    "*** WARNING *** Can't extract VSD/PSID info from flash.\n\n"       \
    "    To use a specific VSD, abort and re-burn specifying the\n"     \
    "    needed info (using command line flags -vsd / -use_image_ps).\n" \
    "    You can also continue burn using blank VSD.\n"
#define Q_BLANK_VSD "\n    Continue burn using a blank VSD ? (y/n) "
#define MSG_CURRENT_VERSION "    Current FW version on flash:  "
#define MSG_NEW_VERSION "    New FW version:               "
#define MSG_VERSION_NUMBER "%d.%d.%d\n"
#define MSG_VERSION_NA "N/A\n"
#define MSG_SHORT_IMAGE_FAILSAFE                                         \
    "*** ERROR *** Failsafe burn failed: FW Image on flash is short.\n" \
    "It is impossible to burn a short image in a failsafe mode.\n"      \
    "If you want to burn in non failsafe mode, use the \"-nofs\" switch.\n"
#define MSG_FLASH_ACCESS_FAILED "*** ERROR *** Flash access failed during burn: %s\n"
#define MSG_FAILSAFE_FAILED                          \
    "*** ERROR *** Failsafe burn failed: %s\n" \
    "If you want to burn in non failsafe mode, use the \"-nofs\" switch.\n"
// The failsafe burn copies exactly the size a pointer sector gives.
#define ERR_PS_IMAGE_OUTSIDE "%s pointer sector gives an image of 0x%x bytes at 0x%x, past the end of the file (0x%x bytes)"
#define ERR_PS_SIZE_SHORT "%s pointer sector gives an image of 0x%x bytes at 0x%x, but its sections end at 0x%x"
// The patches are checked before the first flash write.
#define MSG_PATCHED_NOT_VALID \
    "*** ERROR *** The image patched with the board's fields does not verify (%s). Nothing was burnt.\n"
// The pointer sector fields are this long; a longer text would be cut short silently.
#define MSG_VSD_TOO_LONG "*** ERROR *** The VSD given is %zu characters long; at most %zu characters fit.\n"
#define MSG_PSID_TOO_LONG "*** ERROR *** The PSID given is %zu characters long; at most %zu characters fit.\n"

// GUID patch
#define MSG_PS_NOT_VALID "%s pointer section not valid\n"
#define MSG_INSANE_GUID_POINTER "%s image - insane GUID pointer (%08x)\n"
#define MSG_INSANE_GUID_NUMBER "%s image - insane number of GUIDs (%d)\n"
#define MSG_NOT_GUID_SECTION "%s image - GUID pointer (%08x) does not point to a GUID section of the image\n"
#define MSG_GUID_SECTION_SIZE "%s image - GUID section of %u words; it must hold 3 or 4 GUIDs (6 or 8 words)\n"
#define MSG_NEW_GEN_GUID_SECTION_SIZE \
    "%s image - GUID section of %u words; it must hold 4 GUIDs, with or without 2 MAC addresses (8 or 12 words)\n"
#define NAME_PRIMARY "Primary"
#define NAME_SECONDARY "Secondary"
#define MSG_FULL_IMAGE "\nFull image:\n\n"
#define MSG_SHORT_IMAGE_GUIDS "\nShort image:\n\n"
#define MSG_OLD_IMAGE "    Old image!!!! Only %d GUIDs may be set.\n"
#define MSG_CURRENT_GUIDS "    Current GUIDs are:\n"
#define MSG_ABOUT_TO_BURN_GUIDS "\n    You are about to burn the image with the following GUIDs:\n"
#define MSG_BURN_WITH_GUIDS "\n    Burn image with the following GUIDs:\n"
#define MSG_GUID_NODE "        Node:      %8.8x%8.8x\n"
#define MSG_GUID_PORT1 "        Port1:     %8.8x%8.8x\n"
#define MSG_GUID_PORT2 "        Port2:     %8.8x%8.8x\n"
#define MSG_GUID_SYS_IMAGE "        Sys.Image: %8.8x%8.8x\n"
#define Q_IS_IT_OK "\n    Is it OK ? (y/n) [n] : "

// VSD/PSID patch
#define MSG_REPLACE_IMAGE_PSID                                                                            \
    "\n    You are about to replace current PSID in the image file - \"%s\" with a different PSID - \"%s\".\n" \
    "    Note: It is highly recommended NOT to change the image PSID.\n"
#define MSG_REPLACE_FLASH_PSID \
    "\n    You are about to replace current PSID in flash - \"%s\" with a different PSID - \"%s\".\n"

// Plain burn (burn -nofs, bb)
#define MSG_BLOCK_BURN                                                    \
    "Block burn: The given image will be burnt as is. No fields (such\n" \
    "as GUIDS,VSD) are taken from current image on flash.\n"
#define MSG_NOT_FAILSAFE                                                  \
    "Burn process will not be failsafe. No checks are performed.\n"       \
    "ALL flash, including Invariant Sector will be overwritten.\n"        \
    "If this process fails computer may remain in unoperatable state.\n"
#define Q_ARE_YOU_SURE "\nAre you sure ? (y/n) [n] : "
#define MSG_NON_FAILSAFE_FAILED "*** ERROR *** Non failsafe burn failed: %s\n"

// Failsafe burn: log lines
#define LOG_FAILED "FAILED\n\n"
#define LOG_FAILED_INVALIDATING "FAILED (Invalidating signature)\n\n"
#define LOG_FAILED_SHORT "FAILED\n"
#define LOG_FAILED_PPS_SIGNATURE "FAILED (PPS Signature)\n\n"
#define LOG_FAILED_SPS_SIGNATURE "FAILED (SPS Signature)\n\n"
#define LOG_READ_IS "\nRead and verify Invariant Sector               - "
#define LOG_READ_PS "Read and verify PPS/SPS in flash               - "
#define LOG_OK "OK\n"
#define LOG_DIFF_DETECTED "DIFF DETECTED\n\n"
#define LOG_BURN_IMAGE "Burning %-9s FW image without signatures  - "
#define LOG_PROGRESS_OK "\b\b\b\bOK  \n"
#define LOG_RESTORING_SIGNATURE "Restoring %-9s signature                  - "
#define LOG_OK_WIDE "OK  \n"
#define LOG_BURN_NO_SIGNATURES "Burn FW image without signatures - "
#define LOG_RESTORE_SIGNATURES "Restore right signatures         - "
#define LOG_REPARABLE "Reparable Error Detected.\n"
#define LOG_BAD_FLASH_STATE "Bad flash state: Valid images = (%d,%d).\n"
#define NAME_FIRST "first"
#define NAME_SECOND "second"
// Repair copy and its erase-cleared steps
#define LOG_REPAIRING "Repairing: Copy %s image to %s     -"
#define NAME_COPY_PRIMARY "primary"
#define NAME_COPY_SECONDARY "secondary"
#define NAME_PPS "PPS"
#define NAME_SPS "SPS"
#define LOG_READ_PS_STEP "\b READ %s "
#define STEP_READ_PS " READ %s 100%%"
#define LOG_READ_FW_STEP " READ FW "
#define STEP_READ_FW " READ FW 100%%"
#define LOG_WRITE_FW_STEP "\b WRITE FW "
#define STEP_WRITE_FW " WRITE FW 100%%"
#define LOG_WRITE_PS_STEP "\b WRITE %s "
#define STEP_WRITE_PS " WRITE %s 100%%"
#define LOG_SIGNATURE_STEP "\b SIGNATURE     "
#define STEP_SIGNATURE " SIGNATURE     "
#define LOG_COPY_OK " OK       \n"

// Failsafe burn: printed texts and questions
#define MSG_IS_MISMATCH " Invariant sector mismatch. Address 0x%x  in image: 0x%08x, while in flash: 0x%08x\n\n"
#define MSG_IS_CANT_BURN                                              \
    " The invariant sector can not be burnt in a failsafe manner.\n" \
    " To force burn of the invariant sector, rerun with -nofs flag.\n"
#define MSG_IS_SKIP_ALLOWED                                                              \
    " You can also continue to update the FW without updating the invariant sector.\n" \
    " See the firmware release notes for more details.\n\n"
#define Q_CONTINUE_SKIP_IS " Do you want to continue  ? "
#define MSG_IS_SKIP_HINT                                                        \
    " You can also update the FW without updating the invariant sector by\n" \
    " specifying the -skip_is flag.\n"                                        \
    " See the firmware release notes for more details.\n\n"
#define MSG_BOTH_INVALID                                             \
    "\nBoth images (primary and secondary) are invalid in flash.\n" \
    "The burning can't be failsafe, but it is harmless for host.\n"
#define Q_CONTINUE_BOTH_INVALID "\n    Do you want to continue ? (y/n) [n] : "

// Failsafe burn: error texts
#define ERR_IMAGE_TOO_SMALL "Image is too small."
#define ERR_IS_SIGNATURE "Flash has wrong signature in Invariant Sector (Expected %08x, got %08x)."
#define ERR_IS_MISMATCH "Invariant sector mismatch"
#define ERR_BAD_IMAGE_SIGNATURE "Bad image file given: signature in %s is 0x%08x (should be 0x%08x)"
#define ERR_COPY_BAD_SIGNATURE "Can't copy image. Pointer sector %d signature is bad (%08x)."
#define ERR_INVALID_IMAGE_SMALL "Invalid image: too small."
#define ERR_INVALID_IMAGE_SIZES "Invalid image: two FW images should be in a same size."
#define ERR_BAD_FLASH_STATE "Bad flash state: Valid images = (%d,%d)."
// A pointer sector whose image does not lie inside the flash cannot be copied.
#define ERR_COPY_OUTSIDE "Can't copy image. Pointer sector %d gives an image of 0x%x bytes at 0x%x, outside the flash."
// Writing here would destroy the one image the adapter can boot from meanwhile.
#define ERR_OVERLAPS_VALID \
    "Can't write 0x%x bytes at 0x%x: they overlap the valid image at 0x%x (0x%x bytes) that the burn relies on."
