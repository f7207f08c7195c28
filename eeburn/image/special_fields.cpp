/*
 * Collects the identifying fields of a parsed EEPROM image, converts them to and from text, and
 * writes changed ones back. getSpecialFields fills image.fields with a copy of each field and its
 * linear address. replaceField looks a field up there and changes both the section bytes and that
 * copy, so the fields must be collected first. It leaves the section checksum alone, so
 * updateSpecialCrc has to run after a change to the special section. The bool functions report
 * failure through LastError and a false return.
 */
#include <cerrno>
#include <algorithm>
#include <cstring>

#include "common/be_words.h"
#include "common/numbers.h"
#include "eeburn/image/eeprom_image.h"
#include "swimage/switch_layout.h"
#include "eeburn/image/image_messages.h"

namespace eeburn {

using namespace swimage;

// An ID without a name still gets a label, made from its number, so error texts can name it.
std::string field_label(uint32_t id) {
    const char* name = field_name(id);
    return name ? name : format_text(eeburn_image_msg::UNNAMED_FIELD, id);
}

// The PSID is stored before the special section is required, so a call that fails for lack of that
// section still leaves FIELD_PSID in the map.
bool getSpecialFields(EepromImage& image, LastError& err) {
    const EepromSection* special = nullptr;
    const EepromSection* psid = nullptr;
    for (const EepromSection& s : image.sections) {
        if (!special && s.type == SECT_SPECIAL) special = &s;
        // The size test comes first because get_be32 would otherwise read past the end of a
        // shorter section.
        if (!psid && s.type == SECT_NBI && s.bytes.size() == PSID_SECTION_SIZE &&
            get_be32(s.bytes.data() + PSID_ADDRESS_OFFSET) == PSID_CR_ADDRESS)
            psid = &s;
        if (special && psid) break;
    }
    if (!psid) return err.fail(eeburn_image_msg::NO_PSID_SECTION);
    image.fields[FIELD_PSID] = {FIELD_PSID, psid->linear + PSID_OFFSET, PSID_SIZE,
                                std::vector<uint8_t>(psid->bytes.begin() + PSID_OFFSET,
                                                     psid->bytes.begin() + PSID_OFFSET + PSID_SIZE)};
    if (!special) return err.fail(eeburn_image_msg::NO_SPECIAL_SECTION);

    const std::vector<uint8_t>& b = special->bytes;
    const uint32_t length = uint32_t(b.size());
    // The special section is a header, then fields packed end to end, each with its own header,
    // then the checksum. p stands on a field header at each turn.
    for (uint32_t p = SECTION_HEADER_SIZE; p < length - SECTION_CRC_SIZE;) {
        const uint32_t id = get_be32(b.data() + p) & FIELD_ID_MASK;
        const uint32_t size = field_size(id);
        // Without a size the next header cannot be found, so an unknown ID ends the walk with an
        // error instead of being skipped.
        if (size == 0) return err.fail(eeburn_image_msg::UNKNOWN_FIELD, id);
        // A field may end exactly where the checksum begins, but not one byte later.
        if (length < p + size + FIELD_HEADER_SIZE + SECTION_CRC_SIZE)
            return err.fail(eeburn_image_msg::FIELD_EXCEEDS, field_label(id).c_str(), int(size), p, length);
        const auto from = b.begin() + p + FIELD_HEADER_SIZE;
        // The recorded address is that of the value, not of its header, so replaceField can write
        // there directly. A repeated ID overwrites the earlier entry.
        image.fields[id] = {id, special->linear + p + FIELD_HEADER_SIZE, size, std::vector<uint8_t>(from, from + size)};
        p += size + FIELD_HEADER_SIZE;
    }
    return true;
}

// A value too short for its form breaks out of the switch and ends in the same error as an ID
// without a text form.
bool fieldToText(const std::vector<uint8_t>& bytes, uint32_t id, std::string& text, LastError& err) {
    switch (id) {
    case FIELD_SYSTEM_IMAGE_GUID:
    case FIELD_NODE_GUID:
        if (bytes.size() < GUID_FIELD_SIZE) break;
        text = format_text(eeburn_image_msg::GUID_TEXT_FORMAT, get_be32(bytes.data()), get_be32(bytes.data() + 4));
        return true;
    case FIELD_RESERVED_3:
    case FIELD_RESERVED_4:
        if (bytes.size() < 4) break;
        text = format_text(eeburn_image_msg::WORD_TEXT_FORMAT, get_be32(bytes.data()));
        return true;
    case FIELD_NODE_DESCRIPTION:
    case FIELD_BOARD_SERIAL_NUMBER:
    case FIELD_PSID: {
        // A text that fills its field has no zero byte; find then returns the end and the whole
        // field is taken.
        const auto zero = std::find(bytes.begin(), bytes.end(), 0);
        text.assign(bytes.begin(), zero);
        return true;
    }
    default: break;
    }
    return err.fail(eeburn_image_msg::NO_TEXT_FORM, int(id));
}

// Accepts fewer IDs than fieldToText: the PSID and the reserved words can be shown but not set
// from text. On failure bytes is left unchanged.
bool textToField(const std::string& text, uint32_t id, std::vector<uint8_t>& bytes, LastError& err) {
    switch (id) {
    case FIELD_SYSTEM_IMAGE_GUID:
    case FIELD_NODE_GUID: {
        uint64_t value = 0;
        const NumStatus status = parse_hex_u64(text.c_str(), value);
        if (status != NumStatus::OK)
            return err.fail(eeburn_image_msg::CONVERT_FAILED, text.c_str(), field_label(id).c_str(),
                            status == NumStatus::OUT_OF_RANGE ? strerror(ERANGE) : eeburn_image_msg::BAD_FORMAT);
        bytes.assign(GUID_FIELD_SIZE, 0);
        // The high half goes first: 0x1122334455667788 is stored as the words 0x11223344 and
        // 0x55667788.
        put_be32(bytes.data(), uint32_t(value >> 32));
        put_be32(bytes.data() + 4, uint32_t(value));
        return true;
    }
    case FIELD_NODE_DESCRIPTION:
    case FIELD_BOARD_SERIAL_NUMBER:
        if (text.size() > TEXT_FIELD_SIZE)
            return err.fail(eeburn_image_msg::TEXT_TOO_LONG, field_label(id).c_str(), int(text.size()));
        bytes.assign(text.begin(), text.end());
        // Zero padding gives the field its fixed size and clears what an older, longer text would
        // leave behind.
        bytes.resize(TEXT_FIELD_SIZE, 0);
        return true;
    default: return err.fail(eeburn_image_msg::CONVERT_ID_FAILED, text.c_str(), int(id));
    }
}

bool replaceField(EepromImage& image, uint32_t id, const std::vector<uint8_t>& bytes, LastError& err) {
    const auto field = image.fields.find(id);
    if (field == image.fields.end()) return err.fail(eeburn_image_msg::FIELD_NOT_IN_IMAGE, field_label(id).c_str());
    const uint32_t a = field->second.linear;
    for (EepromSection& s : image.sections) {
        const uint32_t length = uint32_t(s.bytes.size());
        // Testing a < s.linear first keeps the unsigned subtraction from wrapping.
        if (a < s.linear || a - s.linear >= length) continue;
        // With a section of 0x40 bytes at 0x100 and a field at 0x130, 0x10 bytes just fit (0x30 +
        // 0x10 = 0x40) and 0x11 are refused.
        if (uint64_t(a - s.linear) + bytes.size() > length)
            return err.fail(eeburn_image_msg::FIELD_DOES_NOT_FIT, field_label(id).c_str(), a, int(bytes.size()),
                            s.linear, length);
        std::copy(bytes.begin(), bytes.end(), s.bytes.begin() + (a - s.linear));
        field->second.bytes = bytes;
        return true;
    }
    return err.fail(eeburn_image_msg::FIELD_IN_NO_SECTION, field_label(id).c_str(), a);
}

bool updateSpecialCrc(EepromImage& image, LastError& err) {
    for (EepromSection& s : image.sections) {
        if (s.type != SECT_SPECIAL) continue;
        // The checksum is computed before put_be32 stores it in the last bytes of the section.
        // Only the first special section is updated, the same one that getSpecialFields reads.
        put_be32(s.bytes.data() + s.bytes.size() - SECTION_CRC_SIZE, section_crc(s.bytes.data(), s.bytes.size()));
        return true;
    }
    return err.fail(eeburn_image_msg::NO_SPECIAL_FOR_CRC);
}

}  // namespace eeburn
