/*
 * Encodes each kind of section into bytes and computes its CRC from that same encoding. serialize
 * appends to the caller's vector, bytes returns one section alone, and compute_crc works on the
 * result of bytes. Fields such as the next link must therefore be final before compute_crc, and
 * compute_crc must come before the serialisation that is kept.
 */
#include "fwgen/image/im_section.h"

#include <algorithm>

#include "common/be_words.h"
#include "fwgen/image/image_messages.h"
#include "hcaimage/hca_layout.h"
#include "hcaimage/new_generation.h"

bool ImSection::SetNext(uint32_t) { return fail(fwgen_image_msg::SET_NEXT_UNDEFINED, name.c_str()); }

void ImSection::compute_crc() {
    const std::vector<uint8_t> scratch = bytes();
    // The last word is left out, so a CRC already stored there does not affect the result. The
    // check on 4 keeps the unsigned subtraction from wrapping.
    crc = section_crc(scratch.data(), scratch.size() < 4 ? 0 : scratch.size() - 4);
}

std::vector<uint8_t> ImSection::bytes() const {
    std::vector<uint8_t> out;
    out.reserve(total_size());
    serialize(out);
    return out;
}

void GpSect::set_words(const std::vector<uint32_t>& words) {
    data.clear();
    data.reserve(words.size() * 4);
    for (uint32_t w : words) append_be32(data, w);
}

void GpSect::serialize(std::vector<uint8_t>& out) const {
    const size_t at = out.size();
    out.resize(at + SECTION_HEADER_SIZE);
    // The pointer is taken after resize, which may move the buffer.
    encode_section_header({type, size(), address, next}, out.data() + at);
    out.insert(out.end(), data.begin(), data.end());
    append_be32(out, crc);
}

void ExeSect::serialize(std::vector<uint8_t>& out) const {
    append_be32(out, load_address);
    append_be32(out, size());
    out.insert(out.end(), data.begin(), data.end());
    // The start address follows the code, yet header_size counts it: six words of code take 12 +
    // 24 + 4 = 40 bytes.
    append_be32(out, start_address);
    append_be32(out, crc);
}

void PrologSect::serialize(std::vector<uint8_t>& out) const {
    if (new_gen)
        for (uint32_t w : NEW_GEN_SIGNATURE) append_be32(out, w);
    for (uint32_t w : words) append_be32(out, w);
}

void PtrSect::serialize(std::vector<uint8_t>& out) const {
    const size_t at = out.size();
    out.resize(at + PS_SIZE, 0);
    uint8_t* ps = out.data() + at;
    put_be32(ps + PS_START_OFFSET, image_position);
    put_be32(ps + PS_IMAGE_SIZE_OFFSET, image_size);
    put_be32(ps + PS_SIGNATURE_OFFSET, FAILSAFE_SIGNATURE);
    // Longer text is cut to VSD_LEN and shorter text keeps the zeros from resize; the swap then
    // covers the full width, padding included.
    std::copy_n(vsd.begin(), std::min(vsd.size(), VSD_LEN), ps + PS_VSD_OFFSET);
    if (vsd_swap) swap_text_groups(ps + PS_VSD_OFFSET, VSD_LEN);
    std::copy_n(psid.begin(), std::min(psid.size(), PSID_LEN), ps + PS_PSID_OFFSET);
    swap_text_groups(ps + PS_PSID_OFFSET, PSID_LEN);
    put_be32(ps + PS_BOOT0_OFFSET, boot0_load);
    put_be32(ps + PS_CRC_OFFSET, crc);
}

uint32_t PtrSect::header_size() const { return PS_CRC_OFFSET; }
uint32_t PtrSect::total_size() const { return PS_SIZE; }
