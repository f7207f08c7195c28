#include "fwburn/burn/image_patch.h"

#include <cstring>

#include "fwburn/burn/burn_messages.h"

// The GUID lines of the questions and the report: port 2 only on adapters
// that have it, the system image GUID only where the image holds one.
void ImagePatch::print_guid_lines(const uint64_t* guids, int ports, int count) {
    out_.print(MSG_GUID_NODE, unsigned(guids[GUID_NODE] >> 32), unsigned(guids[GUID_NODE]));
    out_.print(MSG_GUID_PORT1, unsigned(guids[GUID_PORT1] >> 32), unsigned(guids[GUID_PORT1]));
    if (ports > 1) out_.print(MSG_GUID_PORT2, unsigned(guids[GUID_PORT2] >> 32), unsigned(guids[GUID_PORT2]));
    if (count == MAX_GUIDS)
        out_.print(MSG_GUID_SYS_IMAGE, unsigned(guids[GUID_SYS_IMAGE] >> 32), unsigned(guids[GUID_SYS_IMAGE]));
}


bool ImagePatch::find_guids(const char* name, uint32_t start, std::vector<GuidPlace>& places) {
    if (!inside(start, BOOT2_OFFSET)) {
        out_.print(MSG_INSANE_GUID_POINTER, name, start);
        return false;
    }
    const uint64_t data = uint64_t(start) + word(start + GUID_PTR_OFFSET);
    if (data < SECTION_HEADER_SIZE || !inside(data, 4)) {
        out_.print(MSG_INSANE_GUID_POINTER, name, unsigned(data));
        return false;
    }
    const int count = int(word(uint32_t(data) - SECTION_LENGTH_BEFORE_DATA) / 2);
    if (count > MAX_GUIDS) {
        out_.print(MSG_INSANE_GUID_NUMBER, name, count);
        return false;
    }
    // The GUIDs and the section's CRC word after them.
    if (!inside(data, uint64_t(count) * 8 + 4)) {
        out_.print(MSG_INSANE_GUID_POINTER, name, unsigned(data));
        return false;
    }
    places.push_back({uint32_t(data), count});
    return true;
}

bool ImagePatch::patch_guids(const uint64_t* given, const uint64_t* current, bool interactive, int ports,
                             bool failsafe, uint32_t sector) {
    std::vector<GuidPlace> places;
    if (failsafe) {
        if (sector && signed_ps(sector)) {
            if (!find_guids(NAME_PRIMARY, word(sector + PS_START_OFFSET), places)) return false;
        } else {
            out_.print(MSG_PS_NOT_VALID, NAME_PRIMARY);
        }
        if (!signed_ps(2 * sector)) {
            out_.print(MSG_PS_NOT_VALID, NAME_SECONDARY);
            return false;
        }
        if (!find_guids(NAME_SECONDARY, word(2 * sector + PS_START_OFFSET), places)) return false;
    } else if (!find_guids(NAME_PRIMARY, 0, places)) {
        return false;
    }
    const int count = places.front().count;
    if (interactive) out_.print(failsafe ? MSG_FULL_IMAGE : MSG_SHORT_IMAGE_GUIDS);

    const uint64_t* guids = given ? given : current;
    if (interactive && given) {
        if (count < MAX_GUIDS) out_.print(MSG_OLD_IMAGE, count);
        if (current) {
            out_.print(MSG_CURRENT_GUIDS);
            print_guid_lines(current, ports, count);
        }
        out_.print(MSG_ABOUT_TO_BURN_GUIDS);
        print_guid_lines(given, ports, count);
        if (!ask(Q_IS_IT_OK)) return false;
    }

    for (const GuidPlace& place : places) {
        for (int i = 0; i < place.count; ++i) encode_guid(guids[i], image_.data() + place.data + 8 * i);
        const uint32_t header = place.data - SECTION_HEADER_SIZE;
        const uint32_t crc_at = place.data + 8 * place.count;
        put_be32(image_.data() + crc_at, section_crc(image_.data() + header, crc_at - header));
    }

    if (!interactive) {
        out_.print(MSG_BURN_WITH_GUIDS);
        print_guid_lines(guids, ports, count);
    }
    return true;
}

void ImagePatch::write_text_field(uint32_t at, size_t length, const std::string& text) {
    uint8_t* field = image_.data() + at;
    memset(field, 0, length);
    memcpy(field, text.data(), text.size() < length ? text.size() : length);
    swap_text_groups(field, length);
}

bool ImagePatch::patch_vsd_psid(const std::string* given_vsd, const std::string* given_psid, const ImageInfo& image,
                                const ImageInfo& flash, uint32_t sector) {
    const std::string psid = given_psid ? *given_psid : std::string(image.psid);
    if (given_psid) {
        out_.print(MSG_REPLACE_IMAGE_PSID, image.psid, given_psid->c_str());
        if (!ask(Q_IS_IT_OK)) return false;
    }
    if (flash.ps_read && strncmp(flash.psid, psid.c_str(), PSID_LEN) != 0) {
        out_.print(MSG_REPLACE_FLASH_PSID, flash.psid, psid.c_str());
        if (!ask(Q_IS_IT_OK)) return false;
    }
    const std::string vsd = given_vsd ? *given_vsd : flash.ps_read ? std::string(flash.vsd) : std::string();

    for (uint32_t ps : {sector, 2 * sector}) {
        if (!inside(ps, PS_SIZE)) continue;
        write_text_field(ps + PS_VSD_OFFSET, VSD_LEN, vsd);
        write_text_field(ps + PS_PSID_OFFSET, PSID_LEN, psid);
        put_be32(image_.data() + ps + PS_CRC_OFFSET, pointer_sector_crc(image_.data() + ps));
    }
    return true;
}
