// The adapter's flash image layout, and the readers that query and the burn use
// to learn an image's kind, pointer sectors, GUIDs, VSD, PSID and version from
// any ImageSource (an image file or the flash alike).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/last_error.h"
#include "fwburn/image_source.h"

// Failsafe images carry this word at 0x24 of the invariant sector, and every
// pointer sector that the adapter may boot from carries it at +8.
constexpr uint32_t FAILSAFE_SIGNATURE = 0x5A445A44;

// Invariant sector.
constexpr uint32_t IS_REVISION_OFFSET = 0x10;
constexpr uint32_t IS_SIGNATURE_OFFSET = 0x24;
constexpr uint32_t IS_BOOT2_OFFSET = 0x28;

// Firmware image, offsets from its start.
constexpr uint32_t FW_ID_OFFSET = 0x10;
constexpr uint32_t INFO_PTR_OFFSET = 0x1C;
constexpr uint32_t GUID_PTR_OFFSET = 0x24;
constexpr uint32_t BOOT2_OFFSET = 0x28;

// Pointer sector.
constexpr uint32_t PS_SIZE = 0x108;
constexpr uint32_t PS_START_OFFSET = 0x000;
constexpr uint32_t PS_IMAGE_SIZE_OFFSET = 0x004;
constexpr uint32_t PS_SIGNATURE_OFFSET = 0x008;
constexpr uint32_t PS_VSD_OFFSET = 0x020;
constexpr uint32_t PS_PSID_OFFSET = 0x0F0;
constexpr uint32_t PS_CRC_OFFSET = 0x104;
constexpr uint32_t PS_CRC_WORDS = 65;

constexpr size_t VSD_LEN = 208;
constexpr size_t PSID_LEN = 16;

// BOOT2 code size bounds, in words.
constexpr uint32_t BOOT2_MIN_WORDS = 4;
constexpr uint32_t BOOT2_MAX_WORDS = 0x100000;

// General sections: a header of four words, the data, a CRC word.
constexpr uint32_t SECTION_HEADER_SIZE = 16;
constexpr uint32_t CHAIN_END = 0xFF000000;  // a next-section offset of 0 ends the chain too

enum SectionType : uint32_t {
    SECT_DDR = 1,
    SECT_CONFIGURATION = 2,
    SECT_JUMP_ADDRESSES = 3,
    SECT_EMT_SERVICE = 4,  // data length in bytes, not words
    SECT_ROM = 5,
    SECT_GUID = 6,
    SECT_BOARD_ID = 7,
    SECT_USER_DATA = 8,
    SECT_FW_CONFIGURATION = 9,
    SECT_IMAGE_INFO = 10,
    SECT_LAST_KNOWN = SECT_IMAGE_INFO,
};

constexpr uint32_t MAX_GUID_WORDS = 8;  // four GUIDs of two words

// Image Info entries: tag word = type << 24 | payload length in bytes.
enum InfoType : uint32_t {
    INFO_FORMAT = 0,
    INFO_FW_VERSION = 1,
    INFO_DEVICE_ID = 3,
    INFO_PSID = 4,
    INFO_VSD = 5,
    INFO_PRODUCT_VERSION = 7,
    INFO_VSD_VENDOR_ID = 8,
    INFO_END = 0xFF,
};
constexpr uint32_t INFO_END_TAG = 0xFF000000;

constexpr int MAX_GUIDS = 4;  // node, port 1, port 2, system image
constexpr int GUID_PORT2_SLOT = 2;

// What query gathers about one image (one for the image file, one for the flash
// during a burn).
struct ImageInfo {
    bool failsafe = false;
    bool info_read = false;  // the image information reader succeeded
    bool ps_read = false;    // a valid pointer sector was read
    uint32_t ps_address = 0;
    uint32_t image_start = 0;  // from the pointer sector; 0 for a short image
    uint64_t guids[MAX_GUIDS] = {};
    int guid_count = 0;  // GUIDs the image holds (fewer than four on old images)
    char vsd[VSD_LEN + 1] = {};
    char psid[PSID_LEN + 1] = {};
    uint8_t is_version = 0;
    uint16_t fw_version[3] = {};  // major, minor, subminor
    bool fw_version_found = false;
    uint16_t device_id = 0;
    bool device_id_found = false;
    uint8_t chip_revision = 0;
};

// Reverses the byte order inside each group of four bytes: how the pointer
// sectors store the VSD and PSID texts. Its own inverse. Length is a multiple of 4.
void swap_text_groups(uint8_t* bytes, size_t length);

// CRC of a pointer sector as it lies in memory (PS_SIZE bytes).
uint16_t pointer_sector_crc(const uint8_t* ps);

// Reads a 4-aligned word's value; on failure err holds "<label> - read error (<source error>)\n".
bool read_word(ImageSource& src, uint32_t address, const char* label, uint32_t& value, LastError& err);
// Reads a block after checking that it lies inside the source, so that a corrupted
// length never asks for more than the source holds.
bool read_block(ImageSource& src, uint32_t address, uint64_t length, const char* label, std::vector<uint8_t>& out,
                LastError& err);

// Image kind: failsafe flag; for a failsafe source also the chip revision and
// I.S. version from its invariant sector's revision word.
bool read_image_kind(ImageSource& src, ImageInfo& info, LastError& err);
// Pointer sectors (failsafe sources): the first valid one of primary and
// secondary, its image start, VSD and PSID.
bool read_pointer_sectors(ImageSource& src, ImageInfo& info, LastError& err);
// Image information: FW ID, GUIDs and the Image Info section of the firmware
// image at info.image_start.
bool read_image_info(ImageSource& src, ImageInfo& info, LastError& err);
// The three readers in order, as query and the burn run them.
bool read_image_record(ImageSource& src, ImageInfo& info, LastError& err);

// Parses Image Info section data into info; the pointer sectors' PSID, when read,
// takes precedence over the entry's.
bool parse_image_info(const uint8_t* data, uint32_t length, ImageInfo& info, LastError& err);
