/*
 * Damages built adapter images in two ways. hostile_hca_image builds a failsafe image and makes
 * the one change its kind names, while mutate_hca_image overwrites a few words of a given image at
 * random. The places recorded by the builder do not follow such changes, so as_header_says works
 * out from the current header where a section's CRC belongs before reseal_all writes it.
 */
#include "tests/support/hostile_images.h"

#include <vector>

namespace {

constexpr uint32_t PS_SIZE_AT = 0x04;
constexpr uint32_t GUID_PTR_AT = 0x24;
constexpr uint32_t GUID_SECTION = 6;
constexpr uint32_t CONFIGURATION_SECTION = 2;

// The section as its header now says: a changed length moves its CRC word.
HcaPlaced as_header_says(const HcaImage& image, const HcaPlaced& placed) {
    HcaPlaced now = placed;
    const uint32_t length_word = image.word(placed.at + 4);
    uint64_t data = 0;
    if (placed.boot) data = 4 * uint64_t(length_word) + 4;  // N code words and the start address
    else if (image.word(placed.at) == 4) data = (uint64_t(length_word) + 3) / 4 * 4;
    else data = 4 * uint64_t(length_word);
    // Computed in 64 bits so that a huge length word cannot wrap. A section that would run past
    // the end of the image keeps its built size, so its CRC is written inside the buffer.
    const uint64_t size = (placed.boot ? 8 : 16) + data + 4;
    if (placed.at + size > image.bytes.size()) return placed;
    now.size = uint32_t(size);
    return now;
}

void reseal_all(HcaImage& image) {
    for (const HcaPlacedImage& copy : image.images) {
        for (const HcaPlaced& section : copy.sections) image.reseal(as_header_says(image, section));
        if (image.sector_size) image.reseal_pointer_sector(copy.ps_address);
    }
}

// The words a burn reads to find, size and patch an image.
std::vector<uint32_t> interesting_words(const HcaImage& image) {
    std::vector<uint32_t> at;
    for (const HcaPlacedImage& copy : image.images) {
        if (image.sector_size)
            for (uint32_t field : {0x00u, 0x04u, 0x08u, 0x104u}) at.push_back(copy.ps_address + field);
        for (uint32_t field : {0x10u, 0x1Cu, 0x20u, GUID_PTR_AT}) at.push_back(copy.start + field);
        for (const HcaPlaced& section : copy.sections) {
            for (uint32_t field = 0; field < (section.boot ? 8u : 16u); field += 4) at.push_back(section.at + field);
            if (!section.boot && section.type == GUID_SECTION)
                for (uint32_t word = 0; word < section.size - 16; word += 4) at.push_back(section.data_at() + word);
        }
    }
    return at;
}

}  // namespace

HcaImage hostile_hca_image(Hostile kind, HcaImageRecipe recipe) {
    // Cleared before the build, so that lengths, pointers and CRCs agree with the empty section.
    if (kind == Hostile::GUID_SECTION_EMPTY) recipe.guids.clear();
    HcaImage image = build_hca_image(recipe);
    const HcaPlacedImage& primary = image.images[0];
    // A second copy must exist, so the recipe has to keep failsafe set.
    const HcaPlacedImage& secondary = image.images[1];
    const uint32_t ps = primary.ps_address;
    switch (kind) {
    case Hostile::PRIMARY_PS_BAD_CRC:
        // The CRC is left as it was and no longer matches; the next case makes the same change and
        // reseals it.
        image.set_word(ps + PS_SIZE_AT, primary.size - 0x100);
        break;
    case Hostile::PRIMARY_PS_SHORT:
        image.set_word(ps + PS_SIZE_AT, primary.size - 0x100);
        image.reseal_pointer_sector(ps);
        break;
    case Hostile::PRIMARY_PS_PAST_FILE:
        // The copy starts at 3 * S, so a size equal to the whole image reaches 3 * S past its end.
        image.set_word(ps + PS_SIZE_AT, uint32_t(image.bytes.size()));
        image.reseal_pointer_sector(ps);
        break;
    case Hostile::GUID_PTR_OTHER_SECTION:
        // Pointers count from the start of the copy. No CRC written by the builder covers the
        // prolog, so nothing is resealed.
        image.set_word(primary.start + GUID_PTR_AT, primary.find(CONFIGURATION_SECTION).data_at() - primary.start);
        break;
    case Hostile::GUID_PTR_AT_ITSELF:
        image.set_word(primary.start + GUID_PTR_AT, GUID_PTR_AT);
        break;
    case Hostile::GUID_SECTION_ODD: {
        HcaPlaced guids = primary.find(GUID_SECTION);
        // Seven words are three and a half GUIDs. With the default four GUIDs the section shrinks
        // from 52 to 48 bytes, and its CRC lands in what was the eighth data word.
        image.set_word(guids.at + 4, 7);
        guids.size -= 4;
        image.reseal(guids);
        break;
    }
    case Hostile::GUID_SECTION_EMPTY:
        break;
    case Hostile::SECONDARY_GUID_PTR_OTHER:
        image.set_word(secondary.start + GUID_PTR_AT,
                       secondary.find(CONFIGURATION_SECTION).data_at() - secondary.start);
        break;
    }
    return image;
}

void mutate_hca_image(HcaImage& image, std::mt19937& random, bool reseal) {
    const std::vector<uint32_t> interesting = interesting_words(image);
    const uint32_t words = uint32_t(image.bytes.size() / 4);
    const int count = 1 + int(random() % 3);
    for (int i = 0; i < count; ++i) {
        // Three picks in four hit a listed word, the rest any word of the image.
        const uint32_t at = random() % 4 != 0 ? interesting[random() % interesting.size()] : 4 * (random() % words);
        const uint32_t old = image.word(at);
        uint32_t value = 0;
        switch (random() % 6) {
        case 0: value = old ^ (1u << (random() % 32)); break;
        case 1: value = old + uint32_t(int32_t(random() % 0x201) - 0x100); break;
        case 2: value = 0; break;
        case 3: value = 0xFFFFFFFF; break;
        case 4: value = interesting[random() % interesting.size()]; break;  // an address of another field
        default: value = uint32_t(random()); break;
        }
        image.set_word(at, value);
    }
    if (reseal) reseal_all(image);
}
