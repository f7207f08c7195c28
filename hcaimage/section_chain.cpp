/*
 * Walks the sections of a firmware image and records where each lies and whether its CRC holds.
 * `walk_chain` owns the order and the loop guard and asks a `ChainSteps` for each section;
 * `MemorySteps` answers from a byte buffer through `boot2_at` and `general_at`, which check bounds
 * before they read. `walk_sections` joins the two after choosing the prolog layout. Chain offsets
 * count from the image's start, while recorded addresses count from the start of the buffer.
 */
#include "hcaimage/section_chain.h"

#include <unordered_set>

#include "common/be_words.h"
#include "hcaimage/hca_messages.h"
#include "hcaimage/prolog_layout.h"

namespace {

// A BOOT2 stage is two words, n + 1 words of code and a CRC word. With n = 6 that is 8 + 28 + 4 =
// 40 bytes, the same as 4 * 6 + 16. `place` is written only once every bound has held.
bool boot2_at(const uint8_t* image, size_t size, uint32_t x, SectionPlace& place, LastError& err) {
    if (uint64_t(x) + 8 > size) return err.fail(hcaimage_msg::ERR_CHAIN_OUTSIDE, x, unsigned(size));
    const uint32_t n = get_be32(image + x + 4);
    // Must come before the size is computed in 32 bits: n = 0xFFFFFFFF would wrap to 12 bytes and
    // pass the next check.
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

// `next` and `place` are set only on success. The data size depends on the type as well as on the
// length word, so the header is decoded before the section's end can be checked.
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
    // The CRC covers the header and the data, all but the last word, which holds the CRC itself.
    place.crc_ok = get_be32(image + x + bytes - 4) == section_crc(image + x, size_t(bytes - 4));
    next = header.next;
    return true;
}

// Reads the sections out of bytes in memory, keeping their places.
class MemorySteps : public ChainSteps {
public:
    MemorySteps(const uint8_t* image, size_t size, std::vector<SectionPlace>& sections, LastError& err)
        : image_(image), size_(size), sections_(sections), err_(err) {}

    // The place is appended only after it has been read in full, so a failing step leaves no
    // partial entry in the list.
    bool boot2(uint64_t address, uint32_t& size) override {
        SectionPlace place;
        if (!boot2_at(image_, size_, uint32_t(address), place, err_)) return false;
        sections_.push_back(place);
        size = place.size;
        return true;
    }
    bool first_word(uint64_t address, uint32_t& word) override {
        if (!inside(address)) return false;
        word = get_be32(image_ + address);
        return true;
    }
    bool general(uint64_t address, uint32_t& next) override {
        SectionPlace place;
        // `inside` tests the 64-bit address before it is narrowed: 0x100000010 would otherwise
        // become 0x10 and read as a section near the start.
        if (!inside(address) || !general_at(image_, size_, uint32_t(address), place, next, err_)) return false;
        sections_.push_back(place);
        return true;
    }
    void loops(uint64_t, uint32_t offset) override { err_.fail(hcaimage_msg::ERR_CHAIN_LOOPS, offset); }

private:
    bool inside(uint64_t address) {
        return address + 4 <= size_ || err_.fail(hcaimage_msg::ERR_CHAIN_OUTSIDE, unsigned(address), unsigned(size_));
    }

    const uint8_t* image_;
    size_t size_;
    std::vector<SectionPlace>& sections_;
    LastError& err_;
};

}  // namespace

bool walk_chain(uint32_t start, uint32_t boot2_offset, ChainSteps& steps) {
    uint32_t size;
    if (!steps.boot2(start + boot2_offset, size)) return false;
    uint32_t offset = boot2_offset + size;

    // A corrupted next-section field could lead the walk back into sections it
    // has already walked and keep it there for ever.
    std::unordered_set<uint32_t> walked{boot2_offset};
    bool first = true;
    while (offset != 0 && offset != CHAIN_END) {
        const uint64_t address = uint64_t(start) + offset;
        if (!walked.insert(offset).second) {
            steps.loops(address, offset);
            return false;
        }
        uint32_t word = 0;
        // Only the section right after the first BOOT2 may be a second boot stage; later ones are
        // read as general sections without this look at their first word.
        if (first && !steps.first_word(address, word)) return false;
        uint32_t next;
        if (first && is_boot_stage_type(word)) {
            if (!steps.boot2(address, size)) return false;
            // A boot stage carries no next-section offset, so the chain goes on directly behind
            // it.
            next = offset + size;
        } else if (!steps.general(address, next)) {
            return false;
        }
        first = false;
        offset = next;
    }
    return true;
}

bool walk_sections(const uint8_t* image, size_t size, uint32_t start, std::vector<SectionPlace>& sections,
                   LastError& err) {
    sections.clear();
    // `start < size` is tested first because `size - start` would wrap for a start past the end.
    const uint32_t boot2 =
        prolog_layout(start < size && has_new_gen_signature(image + start, size - start)).boot2();
    MemorySteps steps(image, size, sections, err);
    return walk_chain(start, boot2, steps);
}

// BOOT2 places keep type 0, so they are skipped lest a search for type 0 find one. The pointer
// leads into the vector and is invalid once the vector is refilled.
const SectionPlace* find_section(const std::vector<SectionPlace>& sections, uint32_t type) {
    for (const SectionPlace& s : sections)
        if (!s.boot2 && s.type == type) return &s;
    return nullptr;
}
