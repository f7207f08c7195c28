// The two forms a firmware image's prolog takes. The older form begins at the
// image's start; a new-generation image first carries its four signature
// words, so every prolog field and the first BOOT2 lie that much further on.
// Offsets inside the image (the section chain, the GUID and Image Info
// pointers) count from the image's start in both forms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hcaimage/hca_layout.h"
#include "hcaimage/new_generation.h"

enum class ImageForm { SHORT, FAILSAFE, NEW_GENERATION };

// Decides an image's form from its first NEW_GEN_SIGNATURE_SIZE bytes and the
// word at IS_SIGNATURE_OFFSET. The new-generation signature wins: such an
// image has no failsafe area, whatever that word holds.
ImageForm image_form(const uint8_t* first_bytes, uint32_t is_signature_word);
// Whether the bytes begin with the new-generation signature (false when fewer).
bool has_new_gen_signature(const uint8_t* bytes, size_t size);

struct PrologLayout {
    uint32_t prolog = 0;  // where the PLL words begin, from the image's start
    // A GUID section longer than this cannot be one the image creator wrote.
    uint32_t max_guid_words = MAX_GUID_WORDS;
    bool new_generation = false;

    uint32_t fw_id() const { return prolog + FW_ID_OFFSET; }
    uint32_t info_ptr() const { return prolog + INFO_PTR_OFFSET; }
    uint32_t guid_ptr() const { return prolog + GUID_PTR_OFFSET; }
    uint32_t boot2() const { return prolog + BOOT2_OFFSET; }
    // The GUID section lengths the image creator writes: three or four GUIDs
    // on older images; four GUIDs with two MAC addresses, or without them
    // when the firmware defines none, on new-generation ones.
    bool guid_words_written(uint32_t words) const;
};

PrologLayout prolog_layout(bool new_generation);
inline PrologLayout prolog_layout(ImageForm form) { return prolog_layout(form == ImageForm::NEW_GENERATION); }

// Sector size of a failsafe image in memory: 2 to the power that the
// sector-log pointer of the invariant sector leads to. 0 for a short or
// new-generation image or when the pointer leads outside the bytes.
uint32_t failsafe_sector_size(const uint8_t* image, size_t size);
