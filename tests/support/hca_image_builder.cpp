/*
 * Lays out a flash image in memory as big-endian words. build_hca_image has build_copy make one
 * copy in its own buffer, with offsets counted from the copy's start, and either returns that as
 * the short image or places the same bytes twice, behind an invariant sector and two pointer
 * sectors. The place of each section is recorded as it is written, and shift turns those offsets
 * into flash addresses. After a change with set_word, reseal or reseal_pointer_sector makes the
 * CRC match again.
 */
#include "tests/support/hca_image_builder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/be_words.h"
#include "common/crc16.h"

namespace {

constexpr uint32_t SIGNATURE = 0x5A445A44;
constexpr uint32_t PROLOG_SIZE = 0x28;
constexpr uint32_t NEW_GEN_WORDS[4] = {0x56544657, 0x8CDFD000, 0xDEAD9270, 0x4154BEEF};
constexpr uint32_t PS_CRC_AT = 0x104;

void append_words(std::vector<uint8_t>& out, const std::vector<uint32_t>& words) {
    for (uint32_t w : words) append_be32(out, w);
}

void append_crc(std::vector<uint8_t>& out, size_t from) {
    append_be32(out, Crc16::of_bytes(out.data() + from, out.size() - from));
}

// Short text is padded with zeros and long text is cut, so a text that fills the field has no
// terminator.
std::vector<uint8_t> text_field(const std::string& text, size_t length) {
    std::vector<uint8_t> field(length, 0);
    std::copy_n(text.begin(), std::min(text.size(), length), field.begin());
    return field;
}

// Rounds up: 0x10000 gives 16, 0x10001 gives 17, and 0 and 1 both give 0. The 64-bit shift lets
// values above 0x80000000 reach 32.
uint32_t ceil_log2(uint32_t value) {
    uint32_t log = 0;
    while (log < 32 && (uint64_t(1) << log) < value) ++log;
    return log;
}

// An executable section: load address, N, N code words, start address, CRC.
void append_boot_stage(std::vector<uint8_t>& out, uint32_t words, uint32_t seed,
                       const std::vector<uint32_t>& first_words = {}) {
    const size_t from = out.size();
    append_be32(out, 0x00100000 + seed);
    append_be32(out, words);
    // Words not given are derived from the seed and the index, so the same recipe yields the same
    // bytes. A stage takes 4 * N + 16 bytes, 48 for N = 8.
    for (uint32_t i = 0; i < words; ++i)
        append_be32(out, i < first_words.size() ? first_words[i] : (seed << 24) ^ (0x9E3779B9u * (i + 1)));
    append_be32(out, 0x00100040 + seed);
    append_crc(out, from);
}

// One firmware image copy at offset 0 of its own buffer.
std::vector<uint8_t> build_copy(const HcaImageRecipe& recipe, HcaPlacedImage& placed) {
    const uint32_t prolog_at = recipe.new_generation ? 16 : 0;
    const uint32_t boot2_at = prolog_at + PROLOG_SIZE;
    // Zeroed room for the prolog, which is filled in last because its size and pointer words
    // depend on the sections laid out below.
    std::vector<uint8_t> out(boot2_at, 0);
    placed.sections.clear();

    append_boot_stage(out, recipe.boot2_words, 2);
    placed.sections.push_back({true, 0, boot2_at, uint32_t(out.size()) - boot2_at});
    if (recipe.boot3_words) {
        const uint32_t at = uint32_t(out.size());
        append_boot_stage(out, *recipe.boot3_words, 3);
        placed.sections.push_back({true, 0, at, uint32_t(out.size()) - at});
    }

    std::vector<HcaSection> sections = recipe.before_guids;
    std::vector<uint8_t> guid_words;
    std::vector<uint64_t> entries = recipe.guids;
    entries.insert(entries.end(), recipe.macs.begin(), recipe.macs.end());
    for (uint64_t g : entries) {
        append_be32(guid_words, uint32_t(g >> 32));
        append_be32(guid_words, uint32_t(g));
    }
    // The index, not the type, marks the section the prolog points to, so another type 6 section
    // in the recipe cannot take its place.
    const size_t guid_index = sections.size();
    sections.push_back({6, guid_words, std::nullopt, 0});
    std::optional<size_t> info_index;
    if (recipe.with_info) {
        std::vector<uint8_t> info;
        for (const HcaInfoEntry& e : recipe.info) {
            // The type takes the top byte and the length the rest: a firmware version entry of 8
            // bytes gets 0x01000008.
            append_be32(info, uint32_t(e.type) << 24 | uint32_t(e.payload.size()));
            info.insert(info.end(), e.payload.begin(), e.payload.end());
        }
        if (recipe.info_end_tag) append_be32(info, 0xFF000000);
        info_index = sections.size();
        sections.push_back({10, info, std::nullopt, 0});
    }
    sections.insert(sections.end(), recipe.after_info.begin(), recipe.after_info.end());

    uint32_t guid_ptr = 0;
    uint32_t info_ptr = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        const HcaSection& s = sections[i];
        std::vector<uint8_t> data = s.data;
        // Five bytes of data become eight. The length word then says 2 words, or the 5 unpadded
        // bytes for type 4, unless the recipe overrides it.
        data.resize((data.size() + 3) / 4 * 4, 0);
        const uint32_t at = uint32_t(out.size());
        const uint32_t size = uint32_t(16 + data.size() + 4);
        const uint32_t length = s.length_word.value_or(s.type == 4 ? uint32_t(s.data.size()) : uint32_t(data.size() / 4));
        // The next field is an offset from the copy's start, so the chain holds wherever the copy
        // is placed.
        append_words(out, {s.type, length, s.reserved, i + 1 < sections.size() ? at + size : recipe.chain_end});
        out.insert(out.end(), data.begin(), data.end());
        append_crc(out, at);
        placed.sections.push_back({false, s.type, at, size});
        if (i == guid_index) guid_ptr = at + 16;
        if (info_index && i == *info_index) info_ptr = at + 16;
    }

    const uint32_t image_size = uint32_t(out.size());
    // The top byte makes the pointer's four bytes add up to 0 modulo 256. With the default recipe
    // the info data lies at 0xBC, so the word becomes 0x440000BC. Without an info section it stays
    // 0.
    if (info_ptr) {
        const uint8_t sum = uint8_t(info_ptr + (info_ptr >> 8) + (info_ptr >> 16));
        info_ptr |= uint32_t(uint8_t(-sum)) << 24;
    }
    // A new-generation prolog's seventh word tells the boot code how failsafe
    // updates are done: enabled, zebra size 5, and its check byte.
    const std::vector<uint32_t> prolog = {0x0F0F0001, 0x0F0F0002, 0x0F0F0003, 0x0F0F0004,
                                          uint32_t(recipe.chip_revision) << 24 | uint32_t(recipe.is_version) << 16,
                                          0, recipe.new_generation ? 0xF300000Du : 0, info_ptr, image_size, guid_ptr};
    if (recipe.new_generation)
        for (size_t i = 0; i < 4; ++i) put_be32(out.data() + 4 * i, NEW_GEN_WORDS[i]);
    for (size_t i = 0; i < prolog.size(); ++i) put_be32(out.data() + prolog_at + 4 * i, prolog[i]);
    placed.size = image_size;
    return out;
}

std::vector<uint8_t> build_pointer_sector(const HcaImageRecipe& recipe, uint32_t start, uint32_t size) {
    std::vector<uint8_t> ps;
    append_words(ps, {start, size, SIGNATURE, 0, 0, 0, 0, 0});
    std::vector<uint8_t> texts = text_field(recipe.vsd, 208);
    const std::vector<uint8_t> psid = text_field(recipe.psid, 16);
    texts.insert(texts.end(), psid.begin(), psid.end());
    // Each group of four bytes is reversed, so "Exam" is stored as "maxE". Both field lengths are
    // multiples of 4, so no group straddles them.
    for (size_t i = 0; i < texts.size(); i += 4) std::reverse(texts.begin() + i, texts.begin() + i + 4);
    ps.insert(ps.end(), texts.begin(), texts.end());
    append_be32(ps, recipe.boot0_load);
    append_crc(ps, 0);
    return ps;
}

// Parts land on an erased flash: whatever lies between them reads 0xFF.
void place(std::vector<uint8_t>& image, uint32_t at, const std::vector<uint8_t>& bytes) {
    if (image.size() < at + bytes.size()) image.resize(at + bytes.size(), 0xFF);
    std::copy(bytes.begin(), bytes.end(), image.begin() + at);
}

void shift(HcaPlacedImage& placed, uint32_t start) {
    placed.start = start;
    for (HcaPlaced& s : placed.sections) s.at += start;
}

}  // namespace

HcaSection hca_section(uint32_t type, const std::vector<uint32_t>& words) {
    HcaSection s;
    s.type = type;
    append_words(s.data, words);
    return s;
}

HcaInfoEntry info_format(uint32_t format) {
    HcaInfoEntry e{0, {}};
    append_be32(e.payload, format);
    return e;
}

HcaInfoEntry info_fw_version(uint16_t major, uint16_t minor, uint16_t subminor) {
    HcaInfoEntry e{1, {}};
    append_words(e.payload, {uint32_t(major) << 16, uint32_t(minor) << 16 | subminor});
    return e;
}

HcaInfoEntry info_device_id(uint16_t device_id, bool revision_nonzero) {
    HcaInfoEntry e{3, {}};
    append_be32(e.payload, device_id | (revision_nonzero ? 0x10000u : 0));
    return e;
}

HcaInfoEntry info_psid(const std::string& psid) { return {4, text_field(psid, 16)}; }

HcaInfoEntry info_vsd(const std::string& vsd) { return {5, text_field(vsd, 208)}; }

// The default recipe has two sections of type 2, and the one before the GUID section is returned.
// Boot stages are passed over, because their type is not meaningful.
const HcaPlaced& HcaPlacedImage::find(uint32_t type) const {
    for (const HcaPlaced& s : sections)
        if (!s.boot && s.type == type) return s;
    throw std::out_of_range("the image has no section of type " + std::to_string(type));
}

uint32_t HcaImage::word(uint32_t at) const { return get_be32(bytes.data() + at); }

void HcaImage::set_word(uint32_t at, uint32_t value) { put_be32(bytes.data() + at, value); }

// Takes the place and length from the argument, not from the image, so a caller that moves the CRC
// word must pass an adjusted HcaPlaced.
void HcaImage::reseal(const HcaPlaced& section) {
    set_word(section.crc_at(), Crc16::of_bytes(bytes.data() + section.at, section.size - 4));
}

void HcaImage::reseal_pointer_sector(uint32_t at) {
    set_word(at + PS_CRC_AT, Crc16::of_bytes(bytes.data() + at, PS_CRC_AT));
}

HcaImage build_hca_image(const HcaImageRecipe& recipe) {
    HcaImage image;
    HcaPlacedImage placed;
    const std::vector<uint8_t> copy = build_copy(recipe, placed);

    if (recipe.new_generation && recipe.failsafe)
        throw std::invalid_argument("a new-generation image has no failsafe area");
    // The short image keeps sector_size at 0, which tells later code that it has no pointer
    // sectors.
    if (!recipe.failsafe) {
        image.bytes = copy;
        image.images.push_back(placed);
        return image;
    }

    const uint32_t s = recipe.sector_size;
    image.sector_size = s;
    // Invariant sector: prolog with the signature, then the invariant boot code whose
    // first words give log2 of the sector size, 1, 2 and log2 of the flash size.
    std::vector<uint8_t> invariant;
    append_words(invariant, {0x0F0F0001, 0x0F0F0002, 0x0F0F0003, 0x0F0F0004,
                             uint32_t(recipe.chip_revision) << 24 | uint32_t(recipe.is_version) << 16, 0, 0, 0, 0,
                             SIGNATURE});
    append_boot_stage(invariant, 8, 1, {ceil_log2(s), 1, 2, ceil_log2(recipe.flash_size)});
    if (invariant.size() > s) throw std::invalid_argument("invariant sector larger than a sector");
    image.invariant_boot = {true, 0, PROLOG_SIZE, uint32_t(invariant.size()) - PROLOG_SIZE};

    // Rounds the copy up to whole sectors. With S = 0x10000 and a copy smaller than a sector, the
    // copies start at 0x30000 and 0x40000.
    const uint32_t sectors = (placed.size + s - 1) / s;
    const uint32_t starts[2] = {3 * s, (3 + sectors) * s};
    place(image.bytes, 0, invariant);
    for (int i = 0; i < 2; ++i) {
        place(image.bytes, (i + 1) * s, build_pointer_sector(recipe, starts[i], placed.size));
        place(image.bytes, starts[i], copy);
        // placed stays relative to the copy, so each round shifts a fresh duplicate; shifting it
        // in place would add the first start to the second.
        HcaPlacedImage copy_placed = placed;
        copy_placed.ps_address = (i + 1) * s;
        shift(copy_placed, starts[i]);
        image.images.push_back(copy_placed);
    }
    return image;
}
