/*
 * Converts between the image's big-endian fields and host values, and computes the CRCs and check
 * bytes that guard them. The functions share no state. Those that take only a pointer cannot check
 * bounds, so the caller must supply the full field, header or sector.
 */
#include "hcaimage/hca_layout.h"

#include <utility>

#include "common/be_words.h"
#include "common/crc16.h"

void swap_text_groups(uint8_t* bytes, size_t length) {
    for (size_t i = 0; i + 4 <= length; i += 4) {
        std::swap(bytes[i], bytes[i + 3]);
        std::swap(bytes[i + 1], bytes[i + 2]);
    }
}

uint16_t pointer_sector_crc(const uint8_t* ps) { return Crc16::of_bytes(ps, PS_CRC_WORDS * 4); }

bool is_boot_stage_type(uint32_t type) { return type == 0 || type > SECT_LAST_KNOWN; }

uint64_t section_data_bytes(uint32_t type, uint32_t length_word) {
    // Widening to 64 bits before the arithmetic keeps a length word near 0xFFFFFFFF from wrapping.
    // For type 4, 5 bytes become (5 + 3) / 4 * 4 = 8.
    return type == SECT_EMT_SERVICE ? (uint64_t(length_word) + 3) / 4 * 4 : uint64_t(length_word) * 4;
}

SectionHeader decode_section_header(const uint8_t* bytes) {
    return {get_be32(bytes), get_be32(bytes + 4), get_be32(bytes + 8), get_be32(bytes + 12)};
}

void encode_section_header(const SectionHeader& header, uint8_t* bytes) {
    put_be32(bytes, header.type);
    put_be32(bytes + 4, header.length_word);
    put_be32(bytes + 8, header.reserved);
    put_be32(bytes + 12, header.next);
}

uint16_t section_crc(const uint8_t* section, size_t bytes_without_crc) {
    return Crc16::of_bytes(section, bytes_without_crc);
}

uint32_t encode_info_pointer(uint32_t offset) {
    offset &= INFO_PTR_OFFSET_MASK;
    const uint8_t sum = uint8_t(offset + (offset >> 8) + (offset >> 16));
    // For offset 0x1000 the three low bytes sum to 0x10, so the check byte is 0xF0 and the word
    // 0xF0001000.
    return uint32_t(uint8_t(-sum)) << 24 | offset;
}

bool info_pointer_checks(uint32_t word) {
    return uint8_t(word + (word >> 8) + (word >> 16) + (word >> 24)) == 0;
}

void encode_guid(uint64_t guid, uint8_t* bytes) {
    put_be32(bytes, uint32_t(guid >> 32));
    put_be32(bytes + 4, uint32_t(guid));
}

uint64_t decode_guid(const uint8_t* bytes) { return uint64_t(get_be32(bytes)) << 32 | get_be32(bytes + 4); }
