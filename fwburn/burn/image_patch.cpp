/*
 * Locates the firmware images in an image file, then writes GUIDs, VSD and PSID into the in-memory
 * image and renews the CRCs that cover them. find_fw_images fills the FwImage records, and
 * patch_guids depends on their section walk to prove that a GUID pointer leads to a real GUID
 * section. Both patch steps edit the same buffer, image_, and put their refusals and questions
 * before their first write, so a false return leaves the buffer as it was.
 */
#include "fwburn/burn/image_patch.h"

#include <algorithm>
#include <cstring>

#include "common/crc16.h"
#include "fwburn/burn/burn_messages.h"
#include "fwburn/image/image_messages.h"

namespace fwburn {

// Returns true even when neither pointer sector of a failsafe image is signed, so callers must
// look at the present flags. An unsigned sector is skipped, while a signed one that fails a check
// fails the whole call. The flags mean something only after a true return, because the
// non-failsafe branch sets its flag before verifying.
bool find_fw_images(FileImage& file, const ImageInfo& kind, uint32_t sector, FwImage images[2], LastError& err) {
    if (!kind.failsafe) {
        images[0].present = true;
        images[0].layout = prolog_layout(kind.new_generation);
        return verify_fw_image(file, 0, images[0].layout, fwburn_image_msg::PREFIX_SHORT_IMAGE, images[0].walk, err,
                               VerifyOutput::silent());
    }
    const char* const prefixes[2] = {fwburn_image_msg::PREFIX_PRIMARY, fwburn_image_msg::PREFIX_SECONDARY};
    const char* const names[2] = {fwburn_burn_msg::NAME_PRIMARY, fwburn_burn_msg::NAME_SECONDARY};
    const std::vector<uint8_t>& bytes = file.data();
    for (int i = 0; i < 2; ++i) {
        // With a sector of 0x10000 the pointer sectors are at 0x10000 and 0x20000. The 64-bit sum
        // keeps a large sector size from wrapping past the bounds check.
        const uint64_t ps = uint64_t(i + 1) * sector;
        if (ps + PS_SIZE > bytes.size() || get_be32(&bytes[ps + PS_SIGNATURE_OFFSET]) != FAILSAFE_SIGNATURE) continue;
        FwImage& image = images[i];
        if (!check_pointer_sector(file, uint32_t(ps), prefixes[i], image.start, err, VerifyOutput::silent()) ||
            !verify_fw_image(file, image.start, image.layout, fwburn_image_msg::PREFIX_FAILSAFE_IMAGE, image.walk, err,
                             VerifyOutput::silent()))
            return false;
        const uint32_t size = get_be32(&bytes[ps + PS_IMAGE_SIZE_OFFSET]);
        // The size comes from the pointer sector and may not match the file: a start of 0x30000
        // with size 0x8000 ends at 0x38000, which fails in a file of 0x37000 bytes.
        if (uint64_t(image.start) + size > bytes.size())
            return err.fail(fwburn_burn_msg::ERR_PS_IMAGE_OUTSIDE, names[i], size, image.start, unsigned(bytes.size()));
        // The sections found by the walk must also end within the declared size, or the pointer
        // sector would describe only part of the image.
        if (image.walk.image_end > uint64_t(image.start) + size)
            return err.fail(fwburn_burn_msg::ERR_PS_SIZE_SHORT, names[i], size, image.start, image.walk.image_end);
        image.present = true;
    }
    return true;
}

bool ImagePatch::ask(const char* question) {
    // A no is its own answer on the terminal; the reason adds nothing to print.
    LastError answer;
    return ask_question(question, questions_, answer);
}

// The GUID lines of the questions and the report: port 2 only on adapters
// that have it, the system image GUID only where the image holds one.
void ImagePatch::print_guid_lines(const uint64_t* guids, int ports, int count) {
    // Each 64-bit GUID is passed as two 32-bit halves: 0x0002C90100000010 becomes 0x0002C901 and
    // 0x00000010.
    out_.print(fwburn_burn_msg::GUID_NODE, unsigned(guids[GUID_NODE] >> 32), unsigned(guids[GUID_NODE]));
    out_.print(fwburn_burn_msg::GUID_PORT1, unsigned(guids[GUID_PORT1] >> 32), unsigned(guids[GUID_PORT1]));
    if (ports > 1)
        out_.print(fwburn_burn_msg::GUID_PORT2, unsigned(guids[GUID_PORT2] >> 32), unsigned(guids[GUID_PORT2]));
    if (count == MAX_GUIDS)
        out_.print(fwburn_burn_msg::GUID_SYS_IMAGE, unsigned(guids[GUID_SYS_IMAGE] >> 32),
                   unsigned(guids[GUID_SYS_IMAGE]));
}

// Follows the image's GUID pointer and appends the place to patch, writing nothing itself. The
// checks build on each other: each offset is bounds-checked before the word there is read.
bool ImagePatch::find_guids(const char* name, const FwImage& image, std::vector<GuidPlace>& places) {
    const uint32_t start = image.start;
    if (!inside(start, image.layout.boot2())) {
        out_.print(fwburn_burn_msg::INSANE_GUID_POINTER, name, start);
        return false;
    }
    const uint64_t data = uint64_t(start) + word(start + image.layout.guid_ptr());
    // The lower bound keeps the subtraction of the header offsets below from going under zero, and
    // the 64-bit sum keeps a huge pointer from wrapping back into the image.
    if (data < SECTION_HEADER_SIZE || !inside(data, 4)) {
        out_.print(fwburn_burn_msg::INSANE_GUID_POINTER, name, unsigned(data));
        return false;
    }
    const uint32_t words = word(uint32_t(data) - SECTION_LENGTH_BEFORE_DATA);
    // A GUID takes two words, so 8 words give 4 GUIDs. An odd word is dropped here, which is why
    // the raw word count is checked again below.
    const int count = int(words / 2);
    if (count > int(image.layout.max_guid_words / 2)) {
        out_.print(fwburn_burn_msg::INSANE_GUID_NUMBER, name, count);
        return false;
    }
    // The GUIDs and a CRC are written where the pointer says: only a GUID section
    // of this image's own chain may take them, or they overwrite another section
    // (or the pointer itself); and with fewer than three GUIDs, or an odd word
    // count, the board's identity would not survive the next burn.
    const WalkedSection* section = nullptr;
    for (const WalkedSection& s : image.walk.sections)
        if (s.at + SECTION_HEADER_SIZE == data) section = &s;
    if (!section || section->type != SECT_GUID) {
        out_.print(fwburn_burn_msg::NOT_GUID_SECTION, name, unsigned(data));
        return false;
    }
    if (!image.layout.guid_words_written(words)) {
        out_.print(image.layout.new_generation ? fwburn_burn_msg::NEW_GEN_GUID_SECTION_SIZE
                                               : fwburn_burn_msg::GUID_SECTION_SIZE,
                   name, words);
        return false;
    }
    places.push_back({uint32_t(data), std::min(count, MAX_GUIDS), words});
    return true;
}

// Collects the places in all present images first and writes only after every check and question
// has passed. The caller must supply at least one of given and current; given wins when both are
// set.
bool ImagePatch::patch_guids(const uint64_t* given, const uint64_t* current, bool interactive, int ports, bool failsafe,
                             const FwImage images[2]) {
    std::vector<GuidPlace> places;
    if (failsafe) {
        if (images[0].present) {
            if (!find_guids(fwburn_burn_msg::NAME_PRIMARY, images[0], places)) return false;
        } else {
            out_.print(fwburn_burn_msg::PS_NOT_VALID, fwburn_burn_msg::NAME_PRIMARY);
        }
        if (!images[1].present) {
            out_.print(fwburn_burn_msg::PS_NOT_VALID, fwburn_burn_msg::NAME_SECONDARY);
            return false;
        }
        if (!find_guids(fwburn_burn_msg::NAME_SECONDARY, images[1], places)) return false;
    } else if (!find_guids(fwburn_burn_msg::NAME_PRIMARY, images[0], places)) {
        return false;
    }
    // places cannot be empty here, since each path that reaches this line had a successful
    // find_guids. This count steers only the printed text; the write loop uses each place's own
    // count.
    const int count = places.front().count;
    if (interactive) out_.print(failsafe ? fwburn_burn_msg::FULL_IMAGE : fwburn_burn_msg::SHORT_IMAGE_GUIDS);

    const uint64_t* guids = given ? given : current;
    if (interactive && given) {
        if (count < MAX_GUIDS) out_.print(fwburn_burn_msg::OLD_IMAGE, count);
        if (current) {
            out_.print(fwburn_burn_msg::CURRENT_GUIDS);
            print_guid_lines(current, ports, count);
        }
        out_.print(fwburn_burn_msg::ABOUT_TO_BURN_GUIDS);
        print_guid_lines(given, ports, count);
        if (!ask(fwburn_burn_msg::Q_IS_IT_OK)) return false;
    }

    for (const GuidPlace& place : places) {
        for (int i = 0; i < place.count; ++i) {
            put_be32(image_.data() + place.data + 8 * i, uint32_t(guids[i] >> 32));
            put_be32(image_.data() + place.data + 8 * i + 4, uint32_t(guids[i]));
        }
        // The CRC runs from the section header through the last data word and is stored right
        // after it: with 8 words it sits at data + 32. It must follow the GUID writes, or it would
        // cover the old values.
        const uint32_t header = place.data - SECTION_HEADER_SIZE;
        const uint32_t crc_at = place.data + 4 * place.words;
        put_be32(image_.data() + crc_at, Crc16::of_bytes(image_.data() + header, crc_at - header));
    }

    if (!interactive) {
        out_.print(fwburn_burn_msg::BURN_WITH_GUIDS);
        print_guid_lines(guids, ports, count);
    }
    return true;
}

// Zero-fills first so a shorter text leaves no old bytes behind. Longer text is cut at the field
// length, and text that fills the field has no terminator. The group swap must come last, as it
// works on the finished field.
void ImagePatch::write_text_field(uint32_t at, size_t length, const std::string& text) {
    uint8_t* field = image_.data() + at;
    memset(field, 0, length);
    memcpy(field, text.data(), text.size() < length ? text.size() : length);
    swap_text_groups(field, length);
}

bool ImagePatch::patch_vsd_psid(const std::string* vsd_given, const std::string* psid_given, const ImageInfo& image,
                                const ImageInfo& flash, uint32_t sector) {
    const std::string psid = psid_given ? *psid_given : std::string(image.psid);
    if (psid_given) {
        out_.print(fwburn_burn_msg::REPLACE_IMAGE_PSID, image.psid, psid_given->c_str());
        if (!ask(fwburn_burn_msg::Q_IS_IT_OK)) return false;
    }
    // Compares at most PSID_LEN characters, the same limit the write below applies, so a
    // difference that would be cut off raises no question.
    if (flash.ps_read && strncmp(flash.psid, psid.c_str(), PSID_LEN) != 0) {
        out_.print(fwburn_burn_msg::REPLACE_FLASH_PSID, flash.psid, psid.c_str());
        if (!ask(fwburn_burn_msg::Q_IS_IT_OK)) return false;
    }
    // The image's own VSD is not kept: without a given one, the flash's is carried over, and if
    // the flash's pointer sector was not read the field is cleared.
    const std::string vsd = vsd_given ? *vsd_given : flash.ps_read ? std::string(flash.vsd) : std::string();

    for (uint32_t ps : {sector, 2 * sector}) {
        // An image too short to hold a pointer sector is skipped without error.
        if (!inside(ps, PS_SIZE)) continue;
        write_text_field(ps + PS_VSD_OFFSET, VSD_LEN, vsd);
        write_text_field(ps + PS_PSID_OFFSET, PSID_LEN, psid);
        // Computed after both fields are written, so the stored CRC matches the patched sector.
        put_be32(image_.data() + ps + PS_CRC_OFFSET, pointer_sector_crc(image_.data() + ps));
    }
    return true;
}

}  // namespace fwburn
