// The CR-space registers that the tools and the simulator's models both use, by
// byte address. A driver and the model it is tested against name a register
// alike, so that neither can move it alone.
#pragma once

#include <cstdint>

namespace cr {

// Identification and the flash semaphore.
constexpr uint32_t ADAPTER_ID = 0xF0014;  // an adapter's device id in bits 0-15
constexpr uint32_t SWITCH_ID = 0x60014;   // a switch's device id in bits 0-15
constexpr uint32_t FLASH_TYPE = 0xF0810;  // strap in bits 10-11: LPC, SPI, XBUS, EEPROM
constexpr unsigned FLASH_TYPE_SHIFT = 10;
constexpr uint32_t FLASH_TYPE_SPI = 1;
constexpr uint32_t SEMAPHORE = 0xF03FC;  // a read returns the value and leaves it set

// GPIO lines: the parallel flash's upper address bits, the SPI gateway's pins.
constexpr uint32_t GPIO_DATA = 0xF0084;
constexpr uint32_t GPIO_DIR = 0xF008C;
constexpr uint32_t GPIO_MODE0 = 0xF0094;
constexpr uint32_t GPIO_MODE1 = 0xF009C;
constexpr uint32_t GPIO_CLEAR = 0xF00D4;  // bank select: clears the GPIO data bits written
constexpr uint32_t GPIO_SET = 0xF00DC;    // bank select: sets the GPIO data bits written
constexpr uint32_t GPIO_LOCK = 0xF0150;

// Parallel flash gateway.
constexpr uint32_t PAR_GW_CMD = 0xF01A4;   // bits 0-18 address, bit 29 read, bit 30 write
constexpr uint32_t PAR_GW_DATA = 0xF01A8;  // the byte at the lowest address in bits 31-24
constexpr uint32_t SCRATCHPAD = 0xF0C00;   // firmware helper command word; data at +4

// SPI gateway.
constexpr uint32_t SPI_CTRL = 0xF0400;
constexpr uint32_t SPI_INSTRUCTION = 0xF0404;  // instruction in bits 24-31, address in bits 0-23
constexpr uint32_t SPI_DATA = 0xF0408;         // four words
constexpr uint32_t SPI_BANK = 0xF0418;         // chip select in bits 30-31
constexpr uint32_t SPI_RELEASE = 0xF00EC;

// Switch EEPROM gateway and the FX3 register naming the EEPROMs.
constexpr uint32_t EE_GW = 0x3180;
constexpr uint32_t EE_DATA = 0x3184;
constexpr uint32_t FX3_EEPROMS = 0x60010;

}  // namespace cr
