// Every text that fwburn's flash kinds, their command sets, detection and the progress display print or leave as an
// error text, in one place. They are part of the tool's interface, byte for byte. Typed texts, not macros: they keep
// to their namespace, and the compiler still checks printf arguments against them.
#pragma once

namespace fwburn_flash_msg {

// Parallel flash: creation, gateway, CFI query and its checks
inline constexpr char SCRATCHPAD_ON[] = "Burning via SCRATCHPAD interface by addr 0x%x\n";
inline constexpr char SCRATCHPAD_SYNTAX[] = "Invalid FWBURN_USE_SCRATCHPAD syntax (%s). Must be integer.";
inline constexpr char ERR_CFI_GATEWAY_TIMEOUT[] = "Flash gateway timeout: %s";
inline constexpr char CFI_RECEIVED_10[] = " Received CFI query from addr 0x10: [%s]\n";
inline constexpr char CFI_RECEIVED_20[] = " Received CFI query from addr 0x20: [%s]\n";
inline constexpr char ERR_CFI_QUERY[] = "Failed CFI query";
inline constexpr char ERR_CFI_TOO_MANY_REGIONS[] =
    "Device reports %d erase block regions - at most %d are supported by this tool";
inline constexpr char ERR_CFI_DEVICE_SIZE[] = "Device reports a size of 2^%d bytes - larger than this tool supports";
inline constexpr char ERR_CFI_EXT_TOO_LARGE[] = "Primary extended query larger than TOTAL_QUERY_SIZE (%d)";
inline constexpr char ERR_CFI_BAD_PRI[] = "Bad primary table address in CFI query";
inline constexpr char ERR_CFI_BUFFER_SIZE[] = "Device write buffer(%d) is larger than the supported size(%d).";
inline constexpr char ERR_CFI_SECTOR_SIZES[] = "Device has more than one sector size - not supported by this tool";
inline constexpr char ERR_CFI_COMMAND_SET[] = "Unknown CFI command set (%d)";
inline constexpr char ERR_SCRATCHPAD_TIMEOUT[] = "Flash write error - scratchpad write at 0x%x did not complete.";

// AMD-style command set
inline constexpr char ERR_AMD_RESET[] = "Device reset failed: %s";
inline constexpr char ERR_UNLOCK_BYPASS[] = "Failed unlock bypass";
inline constexpr char ERR_RELOCK_BYPASS[] = "Failed re-lock bypass";
inline constexpr char ERR_ERASE_TIMEOUT[] = "Flash erase sector timeout";
inline constexpr char ERR_AMD_NOT_STABLE[] = "Flash write error - read value didn't stabilize.";

// Intel-style command sets
inline constexpr char ERR_INTEL_RESET[] = "Device reset failed";
inline constexpr char ERR_INTEL_ERASE_STATUS[] = "Status register detected erase error (0x%x)";
inline constexpr char ERR_INTEL_WRITE_TIMEOUT[] = "Flash write error - timeout waiting for ready after write.";
inline constexpr char ERR_INTEL_WRITE_STATUS[] = "Flash write error - error staus detected.";
inline constexpr char INTEL_BYTE_MISMATCH[] = "write: %08x - exp:%02x act:%02x /%08x/\n";
inline constexpr char ERR_VERIFY[] = "Write verification failed";
inline constexpr char ERR_BUFFER_NOT_READY[] = "Flash write error - Write buffer not ready.";
inline constexpr char ERR_BUFFER_ERROR[] = "Flash write error - Error getting write buffer";
inline constexpr char ERR_BUFFER_STATUS_TIMEOUT[] = "Flash write error - Write buffer status timeout";
inline constexpr char ERR_BUFFER_VERIFY[] = "Write verification failed. Addr: %08x - exp:%02x act:%02x";

// Serial flash
inline constexpr char ERR_SPI_GATEWAY_TIMEOUT[] = "Flash gateway timeout: %s.";
inline constexpr char ERR_SPI_BANK[] = "Tried to set bank to %d but %d is the is the largest bank number";
inline constexpr char ERR_SPI_SIZES_DIFFER[] =
    "SPI flash #%d of size 0x%x bytes differs in size from SPI flash #%d of size 0x%x bytes. All flash devices "
    "must be of the same size.";
inline constexpr char ERR_SPI_SIGNATURE[] =
    "Unexpected SPI electronic signature value (0x%2x) when detecting flash size. Flash #%d my be defected.";
inline constexpr char ERR_SPI_NO_DEVICE[] = "No SPI flash device answers: bank 0 gives no electronic signature.";
inline constexpr char ERR_SPI_WIP[] = "Flash write error - Write In Progress bit didn't clear.";
inline constexpr char ERR_SPI_BLOCK_SIZE[] = "Block write of wrong block size. %d instead of %d";
inline constexpr char ERR_SPI_VERIFY[] = "Write verification failed. Addr %08x - exp:%02x act:%02x\n";

// cfi output: labels are left-aligned in a 50-character field
inline constexpr char CFI_LABEL[] = "%-50s ";

// Sources, opening and the flash semaphore
inline constexpr char ERR_ADDRESS_ALIGN[] = "Address should be 4-bytes aligned.";
inline constexpr char ERR_LENGTH_ALIGN[] = "Length should be 4-bytes aligned.";
inline constexpr char ERR_NOT_OPENED[] = "Not opened";
inline constexpr char ERR_SOURCE_OPEN[] = "open() is not supported by this source";
inline constexpr char ERR_DEVICE_OPEN[] = "Can't open device %s: %s";
inline constexpr char ERR_SEMAPHORE[] =
    "Can not obtain Flash semaphore (63). You can run \"fwburn -clear_semaphore -d <device>\" to force semaphore "
    "unlock. See help for details.";
inline constexpr char ERR_SEMAPHORE_STALE[] =
    "Can not obtain Flash semaphore (63): it was left set by process %ld, which ended without releasing it. Run "
    "\"fwburn -clear_semaphore -d %s\" to clear it.";
inline constexpr char FORCE_LOCK[] = "Warning: Taking flash lock even though semaphore is set.\n";
inline constexpr char ERR_WRITE_EXCEEDS[] =
    "Trying to write %d bytes to address 0x%x, which exceeds flash size (0x%x).";
// The bank lines keep only the low bank bits: an address past the flash would
// otherwise wrap onto a lower bank and read, write or erase the wrong sector.
inline constexpr char ERR_BEYOND_FLASH[] = "Address 0x%x is beyond the end of the flash (0x%x bytes).";
inline constexpr char ERR_FLASH_WRITE[] = "Flash write failed: %s";

// Flash kind detection
inline constexpr char DETECT_CANT_OPEN[] = "*** ERROR *** Can't open %s: %s\n";
inline constexpr char FLASH_TYPE_UNSUPPORTED[] = "*** ERROR *** flash of type %s not supported.\n";
inline constexpr char CORRUPTED_DEVICE_ID[] =
    "*** ERROR *** Read a corrupted device id (0x%x). Probably HW/PCI access problem\n";
inline constexpr char DEVICE_TYPE_UNSUPPORTED[] = "*** ERROR *** Device type %d not supported.\n";

// Progress display
inline constexpr char PROGRESS_START[] = "000%%";
inline constexpr char PROGRESS_STEP[] = "\b\b\b\b%03d%%";
inline constexpr char PROGRESS_DONE[] = "\b\b\b\b100%%";

}  // namespace fwburn_flash_msg
