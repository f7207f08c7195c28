// The command codes of the flash chips behind the gateways, for the drivers that
// send them and the chip models that obey them.
#pragma once

#include <cstdint>

// SPI NOR flash instructions (25-series).
namespace spi_ins {
constexpr uint8_t PAGE_PROGRAM = 0x02;
constexpr uint8_t READ = 0x03;
constexpr uint8_t WRITE_DISABLE = 0x04;
constexpr uint8_t READ_STATUS = 0x05;
constexpr uint8_t WRITE_ENABLE = 0x06;
constexpr uint8_t FAST_READ = 0x0B;
constexpr uint8_t CHIP_ERASE_ALT = 0x60;
constexpr uint8_t READ_SIGNATURE = 0xAB;  // also releases from deep power-down
constexpr uint8_t CHIP_ERASE = 0xC7;
constexpr uint8_t SECTOR_ERASE = 0xD8;
}  // namespace spi_ins

// The query every CFI part takes, whatever its command set, before the driver
// knows which set it speaks; READ_ARRAY first leaves any mode the Intel set may be in.
namespace cfi_cmd {
constexpr uint8_t QUERY = 0x98;
constexpr uint8_t READ_ARRAY = 0xFF;
}  // namespace cfi_cmd

// Intel command set of parallel CFI flash; commands are taken at any address.
namespace intel_cmd {
constexpr uint8_t PROGRAM_ALT = 0x10;
constexpr uint8_t BLOCK_ERASE = 0x20;  // confirmed by CONFIRM at the block
constexpr uint8_t PROGRAM = 0x40;      // programs the next byte written
constexpr uint8_t CLEAR_STATUS = 0x50;
constexpr uint8_t READ_STATUS = 0x70;
constexpr uint8_t READ_IDENTIFIER = 0x90;
constexpr uint8_t READ_QUERY = cfi_cmd::QUERY;
constexpr uint8_t CONFIRM = 0xD0;
constexpr uint8_t BUFFERED_PROGRAM = 0xE8;  // then the count - 1, the bytes and CONFIRM
constexpr uint8_t READ_ARRAY = cfi_cmd::READ_ARRAY;
}  // namespace intel_cmd

// AMD command set of parallel CFI flash: a command follows two unlock cycles
// (UNLOCK1 then UNLOCK2) at the unlock addresses of the bus width.
namespace amd_cmd {
constexpr uint8_t UNBYPASS_CONFIRM = 0x00;  // after LEAVE_BYPASS, ends unlock bypass
constexpr uint8_t CHIP_ERASE = 0x10;        // after ERASE_SETUP and a second unlock, at UNLOCK1's address
constexpr uint8_t UNLOCK_BYPASS = 0x20;
constexpr uint8_t SECTOR_ERASE = 0x30;      // after ERASE_SETUP and a second unlock, at the sector
constexpr uint8_t UNLOCK2 = 0x55;
constexpr uint8_t ERASE_SETUP = 0x80;
constexpr uint8_t AUTOSELECT = 0x90;        // in unlock bypass: the first cycle of leaving it
constexpr uint8_t LEAVE_BYPASS = 0x90;
constexpr uint8_t CFI_QUERY = cfi_cmd::QUERY;  // at the query address, without unlock
constexpr uint8_t PROGRAM = 0xA0;           // programs the next byte written
constexpr uint8_t UNLOCK1 = 0xAA;
constexpr uint8_t RESET = 0xF0;             // back to read-array mode
}  // namespace amd_cmd
