// SPI NOR flash devices behind the adapter's SPI gateway.
#pragma once

#include <cstdint>

#include "sim/device.h"

namespace sim::spi {

constexpr uint32_t PROGRAM_POLLS = 2;  // status reads with write-in-progress after a page program
constexpr uint32_t ERASE_POLLS = 1;
constexpr uint32_t PAGE_SIZE = 256;

// One chip-select cycle on device cs: the bytes sent (instruction, address,
// data), then rx_len bytes clocked in. CS rising at the end executes programs
// and erases. A device that is not fitted leaves the data line high (0xFF).
void transaction(Device& d, uint32_t cs, const uint8_t* tx, int tx_len, uint8_t* rx, int rx_len);

}  // namespace sim::spi
