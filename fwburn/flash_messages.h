// Every text that fwburn's flash kinds, their command sets and the flash
// maintenance commands print or leave as an error text, in one place. They are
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
#define ERR_SPI_WIP "Flash write error - Write In Progress bit didn't clear."
#define ERR_SPI_BLOCK_SIZE "Block write of wrong block size. %d instead of %d"
#define ERR_SPI_VERIFY "Write verification failed. Addr %08x - exp:%02x act:%02x\n"

// cfi output: labels are left-aligned in a 50-character field
#define CFI_LABEL "%-50s "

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
