// Register-level models of the gateways through which the host reaches the
// flash and EEPROM chips. Each handles the reads and writes of its own registers.
#pragma once

#include <cstdint>

#include "sim/device.h"

namespace sim::gateways {

uint32_t parallel_read_cmd(Device& d);
// 0, or ENOTCONN when the flash is a peer model that cannot be reached.
int parallel_write_cmd(Device& d, uint32_t value);
uint32_t scratchpad_read(Device& d);
void scratchpad_write(Device& d, uint32_t value);

uint32_t spi_read_ctrl(Device& d);
void spi_write_ctrl(Device& d, uint32_t value);

uint32_t eeprom_read_ctrl(Device& d);
void eeprom_write_ctrl(Device& d, uint32_t value);

}  // namespace sim::gateways
