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

// Intel command set of parallel CFI flash; commands are taken at any address.
namespace intel_cmd {
constexpr uint8_t PROGRAM_ALT = 0x10;
constexpr uint8_t BLOCK_ERASE = 0x20;  // confirmed by CONFIRM at the block
constexpr uint8_t PROGRAM = 0x40;      // programs the next byte written
constexpr uint8_t CLEAR_STATUS = 0x50;
constexpr uint8_t READ_STATUS = 0x70;
constexpr uint8_t READ_IDENTIFIER = 0x90;
constexpr uint8_t READ_QUERY = 0x98;
constexpr uint8_t CONFIRM = 0xD0;
constexpr uint8_t BUFFERED_PROGRAM = 0xE8;  // then the count - 1, the bytes and CONFIRM
constexpr uint8_t READ_ARRAY = 0xFF;
}  // namespace intel_cmd
