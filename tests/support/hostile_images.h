// Adapter images that break, one at a time, a promise the burner relies on to
// leave a board bootable and keep its GUIDs; and random mutations of an image
// for sweeps. Each starts from a good failsafe image of the test builder and
// changes its words in place, so a verify of the file may still pass.
#pragma once

#include <cstdint>
#include <random>

#include "tests/support/hca_image.h"

enum class Hostile {
    PRIMARY_PS_BAD_CRC,         // primary pointer sector's size changed, its CRC left as it was
    PRIMARY_PS_SHORT,           // primary pointer sector signed anew with a size short of the chain
    PRIMARY_PS_PAST_FILE,       // primary pointer sector signed anew with a size past the file's end
    GUID_PTR_OTHER_SECTION,     // primary image's GUID pointer aimed at the Configuration section
    GUID_PTR_AT_ITSELF,         // primary image's GUID pointer 0x24: the CRC would land on the pointer
    GUID_SECTION_ODD,           // primary image's GUID section of 7 words, signed
    GUID_SECTION_EMPTY,         // both images' GUID sections of 0 words
    SECONDARY_GUID_PTR_OTHER,   // secondary image's GUID pointer aimed at the Configuration section
};

HcaImage hostile_hca_image(Hostile kind, HcaImageRecipe recipe);

// Changes one to three words of the image, most of them in the fields the burn
// reads (pointer sectors, image prologs, section headers, GUIDs). With reseal,
// every section and pointer sector is then signed again as its (possibly
// changed) header says, so that mutations reach past the CRC checks.
void mutate_hca_image(HcaImage& image, std::mt19937& random, bool reseal);
