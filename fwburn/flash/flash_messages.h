// Every text that fwburn's flash kinds, their command sets, detection and the
// progress display print or leave as an error text, in one place. They are
// part of the tool's interface, byte for byte. Format texts are macros so that
// the compiler checks their arguments.
#pragma once

// Parallel flash: creation, gateway, CFI query and its checks
#define MSG_SCRATCHPAD_ON "Burning via SCRATCHPAD interface by addr 0x%x\n"
#define MSG_SCRATCHPAD_SYNTAX "Invalid FWBURN_USE_SCRATCHPAD syntax (%s). Must be integer."
#define ERR_CFI_GATEWAY_TIMEOUT "Flash gateway timeout: %s"
#define MSG_CFI_RECEIVED_10 " Received CFI query from addr 0x10: [%s]\n"
#define MSG_CFI_RECEIVED_20 " Received CFI query from addr 0x20: [%s]\n"
#define ERR_CFI_QUERY "Failed CFI query"
#define ERR_CFI_TOO_MANY_REGIONS "Device reports %d erase block regions - at most %d are supported by this tool"
#define ERR_CFI_DEVICE_SIZE "Device reports a size of 2^%d bytes - larger than this tool supports"
#define ERR_CFI_EXT_TOO_LARGE "Primary extended query larger than TOTAL_QUERY_SIZE (%d)"
#define ERR_CFI_BAD_PRI "Bad primary table address in CFI query"
#define ERR_CFI_BUFFER_SIZE "Device write buffer(%d) is larger than the supported size(%d)."
#define ERR_CFI_SECTOR_SIZES "Device has more than one sector size - not supported by this tool"
#define ERR_CFI_COMMAND_SET "Unknown CFI command set (%d)"
#define ERR_SCRATCHPAD_TIMEOUT "Flash write error - scratchpad write at 0x%x did not complete."

// AMD-style command set
#define ERR_AMD_RESET "Device reset failed: %s"
#define ERR_UNLOCK_BYPASS "Failed unlock bypass"
#define ERR_RELOCK_BYPASS "Failed re-lock bypass"
#define ERR_ERASE_TIMEOUT "Flash erase sector timeout"
#define ERR_AMD_NOT_STABLE "Flash write error - read value didn't stabilize."

// Intel-style command sets
#define ERR_INTEL_RESET "Device reset failed"
#define ERR_INTEL_ERASE_STATUS "Status register detected erase error (0x%x)"
#define ERR_INTEL_WRITE_TIMEOUT "Flash write error - timeout waiting for ready after write."
#define ERR_INTEL_WRITE_STATUS "Flash write error - error staus detected."
#define MSG_INTEL_BYTE_MISMATCH "write: %08x - exp:%02x act:%02x /%08x/\n"
#define ERR_VERIFY "Write verification failed"
#define ERR_BUFFER_NOT_READY "Flash write error - Write buffer not ready."
#define ERR_BUFFER_ERROR "Flash write error - Error getting write buffer"
#define ERR_BUFFER_STATUS_TIMEOUT "Flash write error - Write buffer status timeout"
#define ERR_BUFFER_VERIFY "Write verification failed. Addr: %08x - exp:%02x act:%02x"

// Serial flash
#define ERR_SPI_GATEWAY_TIMEOUT "Flash gateway timeout: %s."
#define ERR_SPI_BANK "Tried to set bank to %d but %d is the is the largest bank number"
#define ERR_SPI_SIZES_DIFFER \
    "SPI flash #%d of size 0x%x bytes differs in size from SPI flash #%d of size 0x%x bytes. All flash devices " \
    "must be of the same size."
#define ERR_SPI_SIGNATURE \
    "Unexpected SPI electronic signature value (0x%2x) when detecting flash size. Flash #%d my be defected."
#define ERR_SPI_NO_DEVICE "No SPI flash device answers: bank 0 gives no electronic signature."
#define ERR_SPI_WIP "Flash write error - Write In Progress bit didn't clear."
#define ERR_SPI_BLOCK_SIZE "Block write of wrong block size. %d instead of %d"
#define ERR_SPI_VERIFY "Write verification failed. Addr %08x - exp:%02x act:%02x\n"

// cfi output: labels are left-aligned in a 50-character field
#define CFI_LABEL "%-50s "

// Sources, opening and the flash semaphore
#define ERR_ADDRESS_ALIGN "Address should be 4-bytes aligned."
#define ERR_LENGTH_ALIGN "Length should be 4-bytes aligned."
#define ERR_NOT_OPENED "Not opened"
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

// Flash kind detection
#define MSG_DETECT_CANT_OPEN "*** ERROR *** Can't open %s: %s\n"
#define MSG_FLASH_TYPE_UNSUPPORTED "*** ERROR *** flash of type %s not supported.\n"
#define MSG_CORRUPTED_DEVICE_ID "*** ERROR *** Read a corrupted device id (0x%x). Probably HW/PCI access problem\n"
#define MSG_DEVICE_TYPE_UNSUPPORTED "*** ERROR *** Device type %d not supported.\n"

// Progress display
#define PROGRESS_START "000%%"
#define PROGRESS_STEP "\b\b\b\b%03d%%"
#define PROGRESS_DONE "\b\b\b\b100%%"
