/*
 * Wraps the reads of an ImageSource with a range check and a labelled error text. read_image_form
 * builds on read_word and read_block to fetch what image_form needs to classify the source.
 */
#include "fwburn/image/source_reads.h"

#include "common/be_words.h"
#include "fwburn/image/image_messages.h"

namespace fwburn {

namespace {

bool read_limits_failure(ImageSource& src, uint32_t address, uint64_t length, const char* label, LastError& err) {
    const std::string why = format_text(fwburn_image_msg::ERR_OUT_OF_LIMITS, unsigned(length), address, src.get_size());
    return err.fail(fwburn_image_msg::ERR_READ, label, why.c_str());
}

// The 64-bit length widens the sum: address 0xFFFFFFFC with length 8 gives 0x100000004 and is
// refused, where 32 bits would wrap to 4.
bool inside(ImageSource& src, uint32_t address, uint64_t length) { return address + length <= src.get_size(); }

}  // namespace

bool read_word(ImageSource& src, uint32_t address, const char* label, uint32_t& value, LastError& err) {
    if (!inside(src, address, 4)) return read_limits_failure(src, address, 4, label, err);
    uint32_t raw;
    if (!src.read4(address, &raw)) return err.fail(fwburn_image_msg::ERR_READ, label, src.err());
    value = be32_to_host(raw);
    return true;
}

bool read_block(ImageSource& src, uint32_t address, uint64_t length, const char* label, std::vector<uint8_t>& out,
                LastError& err) {
    if (!inside(src, address, length)) return read_limits_failure(src, address, length, label, err);
    // Comes after the range check, so a corrupted length cannot cause a huge allocation. That
    // check also bounds length by a 32-bit size, so the cast below loses nothing. A length of 0
    // succeeds with an empty out and no read.
    out.resize(length);
    if (length && !src.read(address, out.data(), uint32_t(length)))
        return err.fail(fwburn_image_msg::ERR_READ, label, src.err());
    return true;
}

bool read_image_form(ImageSource& src, ImageForm& form, LastError& err) {
    uint32_t signature;
    if (!read_word(src, IS_SIGNATURE_OFFSET, fwburn_image_msg::LABEL_SIGNATURE, signature, err)) return false;
    std::vector<uint8_t> first;
    if (!read_block(src, 0, NEW_GEN_SIGNATURE_SIZE, fwburn_image_msg::LABEL_SIGNATURE, first, err)) return false;
    form = image_form(first.data(), signature);
    return true;
}

}  // namespace fwburn
