/*
 * Tells the image forms apart by their signature words and derives from the form where the prolog
 * lies and which GUID section lengths are expected. The sector size lookup builds on that decision
 * and follows the sector-log pointer only in failsafe images.
 */
#include "hcaimage/prolog_layout.h"

#include "common/be_words.h"

bool has_new_gen_signature(const uint8_t* bytes, size_t size) {
    if (size < NEW_GEN_SIGNATURE_SIZE) return false;
    for (size_t i = 0; i < NEW_GEN_SIGNATURE_SIZE / 4; ++i)
        if (get_be32(bytes + 4 * i) != NEW_GEN_SIGNATURE[i]) return false;
    return true;
}

ImageForm image_form(const uint8_t* first_bytes, uint32_t is_signature_word) {
    if (has_new_gen_signature(first_bytes, NEW_GEN_SIGNATURE_SIZE)) return ImageForm::NEW_GENERATION;
    return is_signature_word == FAILSAFE_SIGNATURE ? ImageForm::FAILSAFE : ImageForm::SHORT;
}

PrologLayout prolog_layout(bool new_generation) {
    if (!new_generation) return PrologLayout{};
    return PrologLayout{NEW_GEN_SIGNATURE_SIZE, NEW_GEN_GUID_WORDS, true};
}

bool PrologLayout::guid_words_written(uint32_t words) const {
    // 12 words with the MAC addresses, 8 without; older images have 6 or 8.
    if (new_generation) return words == NEW_GEN_GUID_WORDS || words == 2 * MAX_GUIDS;
    return words == 2 * (MAX_GUIDS - 1) || words == 2 * MAX_GUIDS;
}

uint32_t failsafe_sector_size(const uint8_t* image, size_t size) {
    auto word_at = [&](uint64_t at, uint32_t& value) {
        if (at % 4 != 0 || at + 4 > size) return false;
        value = get_be32(image + at);
        return true;
    };
    uint32_t value = 0;
    // Reading the word at 0x24 first proves that the 16 signature bytes image_form reads are
    // present.
    if (!word_at(IS_SIGNATURE_OFFSET, value) || image_form(image, value) != ImageForm::FAILSAFE) return 0;
    if (!word_at(IS_SECTOR_LOG_POINTER_OFFSET, value)) return 0;
    if (!word_at(uint64_t(value & 0xFFFF) + IS_BOOT2_CODE_OFFSET, value)) return 0;
    // The mask keeps the shift below 32; a stored 16 gives 65536 bytes.
    return 1u << (value & 0x1F);
}
