/*
 * Gives names and sizes for the type and id numbers of the image, and computes the check values
 * that guard its pieces. The PLL area is balanced by a byte sum, while the other sections carry a
 * CRC in their last word, which is recomputed and read back by a pair of functions that take the
 * same section and size.
 */
#include "swimage/switch_layout.h"

#include "common/be_words.h"
#include "common/crc16.h"

namespace swimage {

const char* section_type_name(uint32_t type) {
    switch (type) {
    case SECT_UNKNOWN: return "UNKNOWN";
    case SECT_IWI: return "IWI";
    case SECT_NBI: return "NBI";
    case SECT_HBI: return "HBI";
    case SECT_RMW: return "RMW";
    case SECT_JUMP: return "JUMP";
    case SECT_CODE: return "CODE";
    case SECT_SPECIAL: return "SPECIAL";
    case SECT_LAST: return "LAST";
    case SECT_PLL: return "PLL";
    case SECT_BOOT: return "BOOT";
    default: return nullptr;
    }
}

const char* field_name(uint32_t id) {
    switch (id) {
    case FIELD_SYSTEM_IMAGE_GUID: return "System Image GUID";
    case FIELD_NODE_DESCRIPTION: return "Node Description";
    case FIELD_NODE_GUID: return "Node GUID";
    case FIELD_BOARD_SERIAL_NUMBER: return "Board Serial Number";
    case FIELD_PSID: return "PSID";
    default: return nullptr;
    }
}

uint32_t field_size(uint32_t id) {
    switch (id) {
    case FIELD_SYSTEM_IMAGE_GUID:
    case FIELD_NODE_GUID: return GUID_FIELD_SIZE;
    case FIELD_NODE_DESCRIPTION:
    case FIELD_BOARD_SERIAL_NUMBER: return TEXT_FIELD_SIZE;
    case FIELD_RESERVED_3:
    case FIELD_RESERVED_4: return 4;
    case FIELD_PSID: return PSID_SIZE;
    default: return 0;
    }
}

uint8_t pll_sum(const uint8_t* pll) {
    unsigned sum = 0;
    for (uint32_t i = 0; i < PLL_WORDS_SIZE; ++i) sum += pll[i];
    return uint8_t(sum);
}

// For bytes summing to 0x264, the sum mod 256 is 0x64 and the result is 0xAB - 0x64 = 0x47.
uint8_t pll_checksum_byte(const uint32_t words[4]) {
    uint8_t bytes[PLL_WORDS_SIZE];
    for (int i = 0; i < 4; ++i) put_be32(bytes + 4 * i, words[i]);
    // Clearing the byte first makes the result independent of what the fourth word held there.
    bytes[PLL_CHECKSUM_OFFSET] = 0;
    return uint8_t(PLL_SUM - pll_sum(bytes));
}

// size counts the CRC word too and must be at least 4, or the subtraction wraps.
uint16_t section_crc(const uint8_t* section, size_t size) {
    return Crc16::of_bytes(section, size - SECTION_CRC_SIZE);
}

uint16_t stored_crc(const uint8_t* section, size_t size) {
    return uint16_t(get_be32(section + size - SECTION_CRC_SIZE) & 0xFFFF);
}

}  // namespace swimage
