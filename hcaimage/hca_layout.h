// The adapter's flash image layout: written by the image creator, read and
// patched by the burners. Every fact about where a field lies lives here once.
#pragma once

#include <cstddef>
#include <cstdint>

// Failsafe images carry this word at 0x24 of the invariant sector, and every
// pointer sector that the adapter may boot from carries it at +8.
constexpr uint32_t FAILSAFE_SIGNATURE = 0x5A445A44;

// Invariant sector.
constexpr uint32_t IS_PLL_OFFSET = 0x00;
constexpr uint32_t IS_REVISION_OFFSET = 0x10;
constexpr uint32_t IS_SECTOR_LOG_POINTER_OFFSET = 0x14;
constexpr uint32_t IS_SIGNATURE_OFFSET = 0x24;
constexpr uint32_t IS_BOOT2_OFFSET = 0x28;
// Where the invariant BOOT2 code starts: the sector-log pointer counts from here.
constexpr uint32_t IS_BOOT2_CODE_OFFSET = 0x30;

// Firmware image prolog, offsets from where the prolog begins: the image's
// start, or past the new-generation signature (prolog_layout.h).
constexpr uint32_t FW_PLL_OFFSET = 0x00;
constexpr uint32_t FW_ID_OFFSET = 0x10;
constexpr uint32_t FW_SECTOR_LOG_POINTER_OFFSET = 0x14;
constexpr uint32_t INFO_PTR_OFFSET = 0x1C;
constexpr uint32_t FW_SIZE_OFFSET = 0x20;
constexpr uint32_t GUID_PTR_OFFSET = 0x24;
constexpr uint32_t BOOT2_OFFSET = 0x28;

// Pointer sector.
constexpr uint32_t PS_SIZE = 0x108;
constexpr uint32_t PS_START_OFFSET = 0x000;
constexpr uint32_t PS_IMAGE_SIZE_OFFSET = 0x004;
constexpr uint32_t PS_SIGNATURE_OFFSET = 0x008;
constexpr uint32_t PS_VSD_OFFSET = 0x020;
constexpr uint32_t PS_PSID_OFFSET = 0x0F0;
constexpr uint32_t PS_BOOT0_OFFSET = 0x100;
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

constexpr uint32_t MAX_GUID_WORDS = 8;  // four GUIDs of two words (older images)
// A general section's data length word lies this many bytes before its data
// (the GUID and Image Info pointers point at the data).
constexpr uint32_t SECTION_LENGTH_BEFORE_DATA = 12;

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
// Image Info pointer: the data offset in bits 23-0, a check byte in bits 31-24.
constexpr uint32_t INFO_PTR_OFFSET_MASK = 0xFFFFFF;

// GUIDs in the order the GUID section holds them.
enum GuidIndex { GUID_NODE = 0, GUID_PORT1 = 1, GUID_PORT2 = 2, GUID_SYS_IMAGE = 3, GUID_COUNT = 4 };
constexpr int MAX_GUIDS = GUID_COUNT;
constexpr int GUID_PORT2_SLOT = GUID_PORT2;

// Reverses the byte order inside each group of four bytes: how the pointer
// sectors store the VSD and PSID texts. Its own inverse. Length is a multiple of 4.
void swap_text_groups(uint8_t* bytes, size_t length);

// CRC of a pointer sector as it lies in memory (PS_SIZE bytes).
uint16_t pointer_sector_crc(const uint8_t* ps);

// A section type of 0 or above the known ones, right after the first BOOT2, is
// a second boot stage rather than a general section.
bool is_boot_stage_type(uint32_t type);

// Bytes of data that a general section's length word stands for (type 4 counts
// bytes, padded to a word; the others count words).
uint64_t section_data_bytes(uint32_t type, uint32_t length_word);

// Header of a general section.
struct SectionHeader {
    uint32_t type = 0;
    uint32_t length_word = 0;  // as stored: words, or bytes for type 4
    uint32_t reserved = 0;
    uint32_t next = 0;  // offset from the image start of the next section
};

SectionHeader decode_section_header(const uint8_t* bytes);
void encode_section_header(const SectionHeader& header, uint8_t* bytes);

// CRC of a section as it lies in memory, its CRC word excluded (the header and
// data of a general section; words 0 to N+2 of a BOOT2 section).
uint16_t section_crc(const uint8_t* section, size_t bytes_without_crc);

// The Image Info pointer word for a data offset: its check byte makes the sum
// of the word's four bytes 0 modulo 256.
uint32_t encode_info_pointer(uint32_t offset);
// Whether the word's four bytes sum to 0 modulo 256.
bool info_pointer_checks(uint32_t word);

// GUIDs as a GUID section stores them: high word, then low word.
void encode_guid(uint64_t guid, uint8_t* bytes);
uint64_t decode_guid(const uint8_t* bytes);
