#include "hcaimage/section_chain.h"

#include <unordered_set>

#include "common/be_words.h"
#include "hcaimage/hca_messages.h"
#include "hcaimage/prolog_layout.h"

namespace {

bool boot2_at(const uint8_t* image, size_t size, uint32_t x, SectionPlace& place, LastError& err) {
    if (uint64_t(x) + 8 > size) return err.fail(hcaimage_msg::ERR_CHAIN_OUTSIDE, x, unsigned(size));
    const uint32_t n = get_be32(image + x + 4);
    if (n < BOOT2_MIN_WORDS || n > BOOT2_MAX_WORDS) return err.fail(hcaimage_msg::ERR_CHAIN_BOOT2_SIZE, x, n);
    const uint32_t bytes = 4 * n + 16;
    if (uint64_t(x) + bytes > size) return err.fail(hcaimage_msg::ERR_CHAIN_OUTSIDE, x, unsigned(size));
    place = SectionPlace{};
    place.address = x;
    place.boot2 = true;
    place.data = x + 8;
    place.data_bytes = uint64_t(n + 1) * 4;
    place.size = bytes;
    place.crc_ok = get_be32(image + x + bytes - 4) == section_crc(image + x, bytes - 4);
    return true;
}

bool general_at(const uint8_t* image, size_t size, uint32_t x, SectionPlace& place, uint32_t& next,
                LastError& err) {
    if (uint64_t(x) + SECTION_HEADER_SIZE > size) return err.fail(hcaimage_msg::ERR_CHAIN_OUTSIDE, x, unsigned(size));
    const SectionHeader header = decode_section_header(image + x);
    const uint64_t data_bytes = section_data_bytes(header.type, header.length_word);
    const uint64_t bytes = SECTION_HEADER_SIZE + data_bytes + 4;
    if (x + bytes > size) return err.fail(hcaimage_msg::ERR_CHAIN_OUTSIDE, x, unsigned(size));
    place = SectionPlace{};
    place.address = x;
    place.type = header.type;
    place.data = x + SECTION_HEADER_SIZE;
    place.data_bytes = data_bytes;
    place.size = uint32_t(bytes);
    place.crc_ok = get_be32(image + x + bytes - 4) == section_crc(image + x, size_t(bytes - 4));
    next = header.next;
    return true;
}

}  // namespace

bool walk_sections(const uint8_t* image, size_t size, uint32_t start, std::vector<SectionPlace>& sections,
                   LastError& err) {
    sections.clear();
    const uint32_t boot2 =
        prolog_layout(start < size && has_new_gen_signature(image + start, size - start)).boot2();
    SectionPlace place;
    if (!boot2_at(image, size, start + boot2, place, err)) return false;
    sections.push_back(place);
    uint32_t offset = boot2 + place.size;

    std::unordered_set<uint32_t> walked{boot2};
    bool first = true;
    while (offset != 0 && offset != CHAIN_END) {
        if (!walked.insert(offset).second) return err.fail(hcaimage_msg::ERR_CHAIN_LOOPS, offset);
        const uint64_t x = uint64_t(start) + offset;
        if (x + 4 > size) return err.fail(hcaimage_msg::ERR_CHAIN_OUTSIDE, unsigned(x), unsigned(size));
        uint32_t next = 0;
        if (first && is_boot_stage_type(get_be32(image + x))) {
            if (!boot2_at(image, size, uint32_t(x), place, err)) return false;
            next = offset + place.size;
        } else if (!general_at(image, size, uint32_t(x), place, next, err)) {
            return false;
        }
        sections.push_back(place);
        first = false;
        offset = next;
    }
    return true;
}

const SectionPlace* find_section(const std::vector<SectionPlace>& sections, uint32_t type) {
    for (const SectionPlace& s : sections)
        if (!s.boot2 && s.type == type) return &s;
    return nullptr;
}
