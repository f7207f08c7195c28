// The Image Info section: tagged entries that tell what a firmware image is
// (format, FW version, device id, PSID, VSD, product version, VSD vendor id).
// The image creator encodes it; the burners parse it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/last_error.h"
#include "hcaimage/hca_layout.h"

constexpr size_t PRODUCT_VERSION_LEN = 16;
constexpr uint32_t INFO_FORMAT_VERSION = 1;
// Bit of the device id entry set when the firmware's revision id is not zero.
constexpr uint32_t INFO_REVISION_NONZERO = 0x10000;

// The entries; each has its found flag (written when set, set when read).
struct ImageInfoFields {
    bool format_found = false;
    uint32_t format = INFO_FORMAT_VERSION;
    bool fw_version_found = false;
    uint16_t fw_version[3] = {};  // major, minor, subminor
    bool device_id_found = false;
    uint16_t device_id = 0;
    bool revision_nonzero = false;
    bool vsd_vendor_id_found = false;
    uint16_t vsd_vendor_id = 0;
    bool psid_found = false;
    char psid[PSID_LEN + 1] = {};
    bool vsd_found = false;
    char vsd[VSD_LEN + 1] = {};
    bool product_version_found = false;
    char product_version[PRODUCT_VERSION_LEN + 1] = {};
};

// The section data: the found entries in the image creator's order (format,
// FW version, device id, VSD vendor id, PSID, VSD, product version), texts cut
// or zero-padded to their fields, then the end tag.
std::vector<uint8_t> encode_image_info(const ImageInfoFields& fields);

// Walks the entries of section data of `length` bytes up to the end tag. An
// entry reaching past the data is not interpreted. Fails with the
// corrupted-section text when the end tag is missing or does not end the data.
bool parse_image_info(const uint8_t* data, uint32_t length, ImageInfoFields& fields, LastError& err);
