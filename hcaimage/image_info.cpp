/*
 * Turns the Image Info fields into tagged entries and back. Encoding appends each found entry to a
 * growing vector and closes with the end tag; parsing steps from tag to tag by payload length,
 * filling the fields as it goes. Both directions use the same found flags, so a parsed structure
 * can be encoded again.
 */
#include "hcaimage/image_info.h"

#include <cstring>

#include "common/be_words.h"
#include "hcaimage/hca_messages.h"

namespace {

// The offset is taken before the resize, and the pointer after it, because growing the vector may
// move its storage.
void put_word(std::vector<uint8_t>& out, uint32_t word) {
    const size_t at = out.size();
    out.resize(at + 4);
    put_be32(out.data() + at, word);
}

void put_entry(std::vector<uint8_t>& out, InfoType type, uint32_t payload_length) {
    put_word(out, uint32_t(type) << 24 | payload_length);
}

// A text field: cut or zero-padded to its length.
void put_text(std::vector<uint8_t>& out, InfoType type, const char* text, size_t length) {
    put_entry(out, type, uint32_t(length));
    const size_t at = out.size();
    out.resize(at + length, 0);
    // The field is already zeroed, so copying only up to the terminator leaves the padding in
    // place. A text that fills the field is stored without a terminator.
    memcpy(out.data() + at, text, strnlen(text, length));
}

// The output needs length + 1 bytes, since a full field carries no terminator of its own.
void copy_text(char* out, const uint8_t* field, size_t length) {
    memcpy(out, field, length);
    out[length] = '\0';
}

}  // namespace

std::vector<uint8_t> encode_image_info(const ImageInfoFields& f) {
    std::vector<uint8_t> out;
    if (f.format_found) {
        put_entry(out, INFO_FORMAT, 4);
        put_word(out, f.format);
    }
    if (f.fw_version_found) {
        put_entry(out, INFO_FW_VERSION, 8);
        // Version 1.2.3 is stored as the words 0x00010000 and 0x00020003.
        put_word(out, uint32_t(f.fw_version[0]) << 16);
        put_word(out, uint32_t(f.fw_version[1]) << 16 | f.fw_version[2]);
    }
    if (f.device_id_found) {
        put_entry(out, INFO_DEVICE_ID, 4);
        // Device 23108 (0x5A44) with a nonzero revision becomes 0x00015A44.
        put_word(out, f.device_id | (f.revision_nonzero ? INFO_REVISION_NONZERO : 0));
    }
    if (f.vsd_vendor_id_found) {
        put_entry(out, INFO_VSD_VENDOR_ID, 4);
        put_word(out, f.vsd_vendor_id);
    }
    if (f.psid_found) put_text(out, INFO_PSID, f.psid, PSID_LEN);
    if (f.vsd_found) put_text(out, INFO_VSD, f.vsd, VSD_LEN);
    if (f.product_version_found) put_text(out, INFO_PRODUCT_VERSION, f.product_version, PRODUCT_VERSION_LEN);
    put_word(out, INFO_END_TAG);
    return out;
}

// Fields are not cleared first, and those read before a failure stay set, so the caller should
// pass a fresh structure and use it only on success. When a tag repeats, the later entry wins.
bool parse_image_info(const uint8_t* data, uint32_t length, ImageInfoFields& f, LastError& err) {
    // 64 bits keep used + 4 and the payload additions from wrapping when length is near the 32-bit
    // limit.
    uint64_t used = 0;
    bool end_tag = false;
    while (used + 4 <= length) {
        const uint32_t tag = get_be32(data + used);
        if (tag >> 24 == INFO_END) {
            end_tag = true;
            break;
        }
        const uint32_t payload_length = tag & 0xFFFFFF;
        const uint8_t* payload = data + used + 4;
        used += 4 + payload_length;
        // An entry that reaches past the section is never interpreted.
        if (used > length) break;
        switch (tag >> 24) {
        case INFO_FORMAT:
            // A payload too short for its field leaves the found flag alone and the walk goes on,
            // as for an unknown tag; bytes beyond the field are ignored.
            if (payload_length < 4) break;
            f.format = get_be32(payload);
            f.format_found = true;
            break;
        case INFO_FW_VERSION:
            if (payload_length < 8) break;
            f.fw_version[0] = uint16_t(get_be32(payload) >> 16);
            f.fw_version[1] = uint16_t(get_be32(payload + 4) >> 16);
            f.fw_version[2] = uint16_t(get_be32(payload + 4));
            f.fw_version_found = true;
            break;
        case INFO_DEVICE_ID:
            if (payload_length < 4) break;
            f.device_id = uint16_t(get_be32(payload));
            f.revision_nonzero = (get_be32(payload) & INFO_REVISION_NONZERO) != 0;
            f.device_id_found = true;
            break;
        case INFO_VSD_VENDOR_ID:
            if (payload_length < 4) break;
            f.vsd_vendor_id = uint16_t(get_be32(payload));
            f.vsd_vendor_id_found = true;
            break;
        case INFO_PSID:
            if (payload_length < PSID_LEN) break;
            copy_text(f.psid, payload, PSID_LEN);
            f.psid_found = true;
            break;
        case INFO_VSD:
            if (payload_length < VSD_LEN) break;
            copy_text(f.vsd, payload, VSD_LEN);
            f.vsd_found = true;
            break;
        case INFO_PRODUCT_VERSION:
            if (payload_length < PRODUCT_VERSION_LEN) break;
            copy_text(f.product_version, payload, PRODUCT_VERSION_LEN);
            f.product_version_found = true;
            break;
        default:
            break;
        }
    }
    if (!end_tag) return err.fail(hcaimage_msg::ERR_INFO_NO_END_TAG, length);
    // The walk stops with used at the end tag itself, so the 4 bytes of the tag are added before
    // comparing.
    if (used + 4 != length) return err.fail(hcaimage_msg::ERR_INFO_END_TAG_EARLY, length, unsigned(used + 4));
    return true;
}
