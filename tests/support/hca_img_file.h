// Writes a built adapter image as a text image file the way the image creator
// lays one out: failsafe directives, the GUID and VSD fields a burner fills in
// with each device's own values, the CRC words it recomputes, and one block per
// part of the image.
#pragma once

#include <string>

#include "tests/support/hca_image.h"

// False when the file cannot be written.
bool write_hca_img(const std::string& path, const HcaImage& image, uint32_t device_id = 23108);
