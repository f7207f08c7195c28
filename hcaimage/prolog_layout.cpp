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
    if (new_generation) return words == NEW_GEN_GUID_WORDS || words == 2 * MAX_GUIDS;
    return words == 2 * (MAX_GUIDS - 1) || words == 2 * MAX_GUIDS;
}
