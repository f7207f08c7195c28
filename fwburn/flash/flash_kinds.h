// The two flash kinds that detect_flash creates. fwburn-flash implements these
// in cfi_flash.cpp and spi_flash.cpp; detection (flash_detect.cpp) only needs
// to create a closed object of the right kind.
#pragma once

#include <memory>

#include "fwburn/flash/flash_device.h"

// Parallel NOR flash behind the CR-space flash gateway (the catalogue's parallel-flash adapters).
namespace fwburn {

std::unique_ptr<FlashDevice> make_cfi_flash();
// Serial SPI flash behind the SPI gateway (the catalogue's SPI-flash adapters with
// the SPI type, and the new-generation adapters).
std::unique_ptr<FlashDevice> make_spi_flash();

}  // namespace fwburn
