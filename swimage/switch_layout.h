// The switch EEPROM image layout: written by the image creator, read, checked
// and patched by the switch burner. Every fact about where a piece lies or how
// it is checked lives here once.
//
// One image copy, every word big-endian:
//   PLL area (40 bytes: four PLL words, then zeros), no CRC
//   BOOT: load address, N, N boot words (the first 8 are the EEPROM table),
//         entry address, CRC word
//   chained sections: GEO word, header word (type << 24 | L), L - 1 payload
//         words, CRC word; the last one is LAST
#pragma once

#include <cstddef>
#include <cstdint>

namespace swimage {

// The PLL area: four words whose 16 bytes add up to PLL_SUM (mod 256), the last
// byte of the fourth word being the balancing checksum byte.
constexpr uint32_t PLL_AREA_SIZE = 40;
constexpr uint32_t PLL_WORDS_SIZE = 16;
constexpr uint32_t PLL_CHECKSUM_OFFSET = 15;
constexpr uint8_t PLL_SUM = 0xAB;

// The boot section follows the PLL area.
constexpr uint32_t BOOT_OFFSET = PLL_AREA_SIZE;
constexpr uint32_t BOOT_LOAD_OFFSET = 0;    // in the section
constexpr uint32_t BOOT_COUNT_OFFSET = 4;   // N, the number of boot words
constexpr uint32_t BOOT_TABLE_OFFSET = 8;   // the EEPROM table: the first 8 boot words
constexpr uint32_t BOOT_FIXED_SIZE = 16;    // load address, N, entry address, CRC
// 4 * N must stay below this, which keeps BOOT inside the first 32 KB of an EEPROM.
constexpr uint32_t BOOT_WORDS_BYTES_LIMIT = 0x7FC8;

// The EEPROM table: (I2C address << 24) | size in bytes; empty entries are 0.
constexpr int TABLE_ENTRIES = 8;
constexpr uint32_t TABLE_SIZE = TABLE_ENTRIES * 4;
constexpr uint32_t TABLE_SIZE_MASK = 0xFFFFFF;

// Chained sections.
constexpr uint32_t SECTION_HEADER_SIZE = 8;  // GEO word, header word
constexpr uint32_t SECTION_CRC_SIZE = 4;
constexpr uint32_t GEO_NONE = 0xFFFFFFFF;    // JUMP, CODE and LAST belong to no group
constexpr uint32_t CODE_LOAD_BASE = 0x1FFE0000;  // subtracted from the main code's load address

// How far a reader follows the chain of one copy before it stops looking for LAST.
constexpr uint32_t SCAN_LIMIT = 0x20000;

enum SectionType : uint8_t {
    SECT_UNKNOWN = 0,
    SECT_IWI = 1,
    SECT_NBI = 2,
    SECT_HBI = 3,
    SECT_RMW = 4,
    SECT_JUMP = 5,
    SECT_CODE = 97,
    SECT_SPECIAL = 98,
    SECT_LAST = 99,
    SECT_PLL = 200,
    SECT_BOOT = 201,
};

// The printed and dumped name of a section type; null for a type without one.
const char* section_type_name(uint32_t type);

// Special fields: a header word whose low 16 bits are the id, then the bytes.
enum FieldId : uint32_t {
    FIELD_SYSTEM_IMAGE_GUID = 1,
    FIELD_NODE_DESCRIPTION = 2,
    FIELD_RESERVED_3 = 3,
    FIELD_RESERVED_4 = 4,
    FIELD_NODE_GUID = 5,
    FIELD_BOARD_SERIAL_NUMBER = 6,
    FIELD_PSID = 20,
};
constexpr uint32_t FIELD_HEADER_SIZE = 4;
constexpr uint32_t FIELD_ID_MASK = 0xFFFF;
constexpr uint32_t GUID_FIELD_SIZE = 8;
constexpr uint32_t TEXT_FIELD_SIZE = 64;

// Name of a field id (null for the unnamed ids 3 and 4 and for unknown ids),
// and its size in bytes (0 for an unknown id).
const char* field_name(uint32_t id);
uint32_t field_size(uint32_t id);

// The PSID is not a special field in the image: it is the payload of an NBI
// section of exactly PSID_SECTION_SIZE bytes that writes the CR-space address
// PSID_CR_ADDRESS.
constexpr uint32_t PSID_SECTION_SIZE = 32;
constexpr uint32_t PSID_ADDRESS_OFFSET = 8;  // the NBI start address word
constexpr uint32_t PSID_CR_ADDRESS = 0x0003FF0C;
constexpr uint32_t PSID_OFFSET = 12;
constexpr uint32_t PSID_SIZE = 16;

// Header word of a chained section and its parts.
constexpr uint32_t section_header_word(uint32_t type, uint32_t length) { return (type << 24) | (length & 0xFFFF); }
constexpr uint32_t header_type(uint32_t word) { return word >> 24; }
constexpr uint32_t header_length(uint32_t word) { return word & 0xFFFF; }
// Bytes of a chained section with length field L, and of a boot section with N words.
constexpr uint32_t chained_section_size(uint32_t length) { return SECTION_HEADER_SIZE + 4 * length; }
constexpr uint32_t boot_section_size(uint32_t words) { return BOOT_FIXED_SIZE + 4 * words; }
// True when a boot word count N is acceptable. Counted in words, so that a
// huge N whose byte count wraps in 32 bits is refused too.
constexpr bool boot_words_ok(uint32_t words) { return words < BOOT_WORDS_BYTES_LIMIT / 4; }

constexpr uint32_t table_entry(uint32_t i2c_address, uint32_t size) {
    return (i2c_address << 24) | (size & TABLE_SIZE_MASK);
}
constexpr uint32_t entry_address(uint32_t entry) { return entry >> 24; }
constexpr uint32_t entry_size(uint32_t entry) { return entry & TABLE_SIZE_MASK; }

// Byte sum (mod 256) of the 16 PLL bytes; a valid area gives PLL_SUM.
uint8_t pll_sum(const uint8_t* pll);
// The checksum byte that makes four PLL words, whose checksum byte is still 0, add up.
uint8_t pll_checksum_byte(const uint32_t words[4]);

// CRC of a section: over all its bytes but the CRC word. The CRC word carries
// it in its low half.
uint16_t section_crc(const uint8_t* section, size_t size);
// The CRC stored in a section's last word.
uint16_t stored_crc(const uint8_t* section, size_t size);

}  // namespace swimage
