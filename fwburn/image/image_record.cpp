/*
 * Fills an ImageInfo record from an image source in three stages: kind, pointer sectors, then
 * GUIDs and the Image Info section. Later stages rely on earlier ones through the record itself:
 * failsafe decides whether pointer sectors are read, image_start is the base for the last stage,
 * and new_generation picks the prolog layout. A stage that fails returns false with the reason in
 * err, and fields it had already set stay set.
 */
#include "fwburn/image/image_record.h"

#include <algorithm>
#include <cstring>

#include "common/be_words.h"
#include "fwburn/image/image_messages.h"
#include "fwburn/image/verify.h"
#include "hcaimage/image_info.h"

namespace fwburn {

namespace {

// Copies a fixed-size text field and terminates it.
void copy_text(char* out, const uint8_t* field, size_t length) {
    // out must have room for length + 1 bytes; the record's vsd and psid arrays are sized that
    // way.
    memcpy(out, field, length);
    out[length] = '\0';
}

}  // namespace

bool read_image_kind(ImageSource& src, ImageInfo& info, LastError& err) {
    ImageForm form;
    if (!read_image_form(src, form, err)) return false;
    info.failsafe = form == ImageForm::FAILSAFE;
    info.new_generation = form == ImageForm::NEW_GENERATION;
    if (!info.failsafe) return true;
    uint32_t revision;
    if (!read_word(src, IS_REVISION_OFFSET, fwburn_image_msg::LABEL_FW_ID, revision, err)) return false;
    // The top byte is the chip revision and the next one the I.S. version: 0xA1050000 gives 0xA1
    // and 5.
    info.chip_revision = uint8_t(revision >> 24);
    info.is_version = uint8_t(revision >> 16);
    return true;
}

bool read_pointer_sectors(ImageSource& src, ImageInfo& info, LastError& err) {
    if (!info.failsafe) return err.fail(fwburn_image_msg::ERR_PS_NOT_FAILSAFE);
    const uint32_t sector = src.get_sector_size();
    uint32_t start = 0;
    uint32_t address = 0;
    // A bad primary sector is no error while the secondary is good, so the texts of both checks
    // are dropped and the caller gets one message if neither passes.
    LastError ignored;
    const VerifyOutput quiet = VerifyOutput::silent();
    if (check_pointer_sector(src, sector, fwburn_image_msg::PREFIX_PRIMARY, start, ignored, quiet))
        address = sector;
    else if (check_pointer_sector(src, 2 * sector, fwburn_image_msg::PREFIX_SECONDARY, start, ignored, quiet))
        address = 2 * sector;
    else
        return err.fail(fwburn_image_msg::ERR_NO_VALID_IMAGE);
    info.ps_address = address;
    info.image_start = start;

    std::vector<uint8_t> texts;
    if (!read_block(src, address + PS_VSD_OFFSET, VSD_LEN + PSID_LEN, fwburn_image_msg::LABEL_BOARD_ID, texts, err))
        return false;
    swap_text_groups(texts.data(), texts.size());
    copy_text(info.vsd, texts.data(), VSD_LEN);
    copy_text(info.psid, texts.data() + VSD_LEN, PSID_LEN);
    info.ps_read = true;
    return true;
}

bool read_image_info(ImageSource& src, ImageInfo& info, LastError& err, MessageSink& out) {
    const uint32_t a = info.image_start;
    const PrologLayout layout = prolog_layout(info.new_generation);
    uint32_t fw_id;
    if (!read_word(src, a + layout.fw_id(), fwburn_image_msg::LABEL_FW_ID, fw_id, err)) return false;
    // For a failsafe image this replaces the value that read_image_kind() took from the invariant
    // sector.
    info.chip_revision = uint8_t(fw_id >> 24);

    uint32_t guid_ptr;
    if (!read_word(src, a + layout.guid_ptr(), fwburn_image_msg::LABEL_GUID_PTR, guid_ptr, err)) return false;
    guid_ptr += a;
    if (guid_ptr >= src.get_size()) return err.fail(fwburn_image_msg::ERR_INSANE_GUID_PTR, guid_ptr);
    uint32_t guid_words;
    if (!read_word(src, guid_ptr - SECTION_LENGTH_BEFORE_DATA, fwburn_image_msg::LABEL_GUID_COUNT, guid_words, err))
        return false;
    if (guid_words > layout.max_guid_words) {
        out.print(fwburn_image_msg::INSANE_GUID_COUNT, int(guid_words));
        // The shared text ends in a newline for printing, which is cut off for the error text.
        const std::string text = format_text(fwburn_image_msg::INSANE_GUID_COUNT, int(guid_words));
        return err.fail_text(text.substr(0, text.size() - 1));
    }
    // MAC addresses follow the GUIDs on new-generation images; only the GUIDs are read.
    const int count = std::min(int(guid_words / 2), MAX_GUIDS);
    std::vector<uint8_t> guids;
    if (!read_block(src, guid_ptr, uint64_t(count) * 8, fwburn_image_msg::LABEL_GUIDS, guids, err)) return false;
    // A GUID is two words, so a length of 6 words gives 3 GUIDs and 24 bytes; slots past count are
    // zeroed so that no value from an earlier read remains.
    for (int i = 0; i < MAX_GUIDS; ++i)
        info.guids[i] = i < count ? decode_guid(&guids[8 * i]) : 0;
    info.guid_count = count;

    uint32_t info_ptr;
    if (!read_word(src, a + layout.info_ptr(), fwburn_image_msg::LABEL_INFO_PTR, info_ptr, err)) return false;
    if (!info_pointer_checks(info_ptr)) return err.fail(fwburn_image_msg::ERR_INFO_PTR_CHECKSUM, info_ptr);
    // A zero offset means there is no section to read; the stage still succeeds, with the version
    // fields untouched.
    if ((info_ptr & INFO_PTR_OFFSET_MASK) != 0) {
        const uint32_t data = a + (info_ptr & INFO_PTR_OFFSET_MASK);
        if (data >= src.get_size()) return err.fail(fwburn_image_msg::ERR_INFO_PTR_TOO_LARGE, data);
        uint32_t info_words;
        if (!read_word(src, data - SECTION_LENGTH_BEFORE_DATA, fwburn_image_msg::LABEL_INFO_SIZE, info_words, err))
            return false;
        std::vector<uint8_t> entries;
        // The product is formed in 64 bits: a length word of 0x40000001 times 4 would wrap to 4 in
        // 32 bits and look like a tiny section.
        if (!read_block(src, data, uint64_t(info_words) * 4, fwburn_image_msg::LABEL_INFO, entries, err)) return false;
        if (!parse_image_info(entries.data(), uint32_t(entries.size()), info, err)) return false;
    }
    info.info_read = true;
    return true;
}

bool read_image_record(ImageSource& src, ImageInfo& info, LastError& err, MessageSink& out) {
    if (!read_image_kind(src, info, err)) return false;
    // This must come before read_image_info(), which adds image_start to its offsets; for other
    // images image_start keeps the value it came in with.
    if (info.failsafe && !read_pointer_sectors(src, info, err)) return false;
    return read_image_info(src, info, err, out);
}

bool parse_image_info(const uint8_t* data, uint32_t length, ImageInfo& info, LastError& err) {
    ImageInfoFields fields;
    // Parsing goes into a local first, so a failure leaves info unchanged; the type of fields
    // selects the other overload.
    if (!parse_image_info(data, length, fields, err)) return false;
    if (fields.fw_version_found) {
        std::copy(fields.fw_version, fields.fw_version + 3, info.fw_version);
        info.fw_version_found = true;
    }
    if (fields.device_id_found) {
        info.device_id = fields.device_id;
        info.device_id_found = true;
    }
    // The pointer sectors' PSID, when read, takes precedence.
    if (fields.psid_found && !info.ps_read) memcpy(info.psid, fields.psid, sizeof info.psid);
    // Older short images leave their VSD unread, as they always have.
    if (fields.vsd_found && info.new_generation) memcpy(info.vsd, fields.vsd, sizeof info.vsd);
    return true;
}

}  // namespace fwburn
