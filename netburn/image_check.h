// The check of an image before anything of it is written: every copy that a
// burn would leave on a device is laid out as the burn lays it (the first
// copy's sections shifted into the copy burnt, the fields filled, the CRC words
// recomputed) and checked as the local burners check their images: an adapter
// copy with the verify walk (invariant sector, pointer sector, every section's
// CRC), a switch copy with the EEPROM scan (PLL checksum, boot section and its
// EEPROM table, every section's CRC up to the last).
#pragma once

#include "netburn/fw_image.h"

// Raises a KorvaError that names the copy and its fault. Images of a device
// type without a burn algorithm are left to the algorithm's selection.
void CheckBurnImage(const FwImage& image, bool failsafe);
