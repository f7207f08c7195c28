// Positions of an image under its device map (the DEVMAP lines): the EEPROMs
// of a switch one after the other in one linear address space. An image
// without a map is an adapter's: its one flash is device 0 and its addresses
// are the flash's own. A position the map cannot give raises.
#pragma once

#include <cstdint>

#include "swimage/address_convertor.h"

using DeviceMap = swimage::AddressConvertor;

// Linear address to (offset, device).
void Addr2OffsetDev(const DeviceMap& map, uint32_t address, uint32_t& offset, uint8_t& device);
// (offset, device) to linear address; an offset past its device's size raises too.
uint32_t OffsetDev2Addr(const DeviceMap& map, uint32_t offset, uint8_t device);
// The linear address where the memory holding an address ends (4 GB with an
// empty map).
uint64_t DeviceEnd(const DeviceMap& map, uint32_t address);
