#include "fwburn/burn_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/be_words.h"
#include "common/crc16.h"
#include "fwburn/burn/burn_messages.h"
#include "fwburn/burn/failsafe_burn.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/image/file_image.h"
#include "fwburn/image/image_messages.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/verify.h"
#include "fwburn/settings.h"

namespace {

// One firmware image of the buffer as the burn takes it: where its pointer
// sector places it, and the sections its walk found there.
struct FwImage {
    bool present = false;  // false: its pointer sector is not signed
    uint32_t start = 0;
    PrologLayout layout;
    VerifyResult walk;
};

// A failing check's text without the line end that a verify line keeps: inside
// the parentheses of a message it would break the line.
std::string reason(const LastError& err) {
    std::string why = err.err_text();
    if (!why.empty() && why.back() == '\n') why.pop_back();
    return why;
}

// The firmware images the burn takes from the buffer. A signed pointer sector
// must be sound, its image must walk, and the size it gives must hold the whole
// section chain inside the file: the failsafe burn copies exactly that many
// bytes and the VSD/PSID patch signs the sector anew, so a damaged one would
// otherwise reach the flash as a signed, truncated image. An unsigned one is
// left to the GUID patch and the failsafe burn, which refuse it.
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
        const uint64_t ps = uint64_t(i + 1) * sector;
        if (ps + PS_SIZE > bytes.size() || get_be32(&bytes[ps + PS_SIGNATURE_OFFSET]) != FAILSAFE_SIGNATURE) continue;
        FwImage& image = images[i];
        if (!check_pointer_sector(file, uint32_t(ps), prefixes[i], image.start, err, VerifyOutput::silent()) ||
            !verify_fw_image(file, image.start, image.layout, fwburn_image_msg::PREFIX_FAILSAFE_IMAGE, image.walk, err,
                             VerifyOutput::silent()))
            return false;
        const uint32_t size = get_be32(&bytes[ps + PS_IMAGE_SIZE_OFFSET]);
        if (uint64_t(image.start) + size > bytes.size())
            return err.fail(fwburn_burn_msg::ERR_PS_IMAGE_OUTSIDE, names[i], size, image.start, unsigned(bytes.size()));
        if (image.walk.image_end > uint64_t(image.start) + size)
            return err.fail(fwburn_burn_msg::ERR_PS_SIZE_SHORT, names[i], size, image.start, image.walk.image_end);
        image.present = true;
    }
    return true;
}

// Where one firmware image of the buffer keeps its GUIDs.
struct GuidPlace {
    uint32_t data = 0;   // the first GUID's high word
    int count = 0;       // GUIDs to write
    uint32_t words = 0;  // the section's data: the GUIDs and any MAC addresses after them
};

// The GUID lines of the questions and the report: port 2 only on adapters
// that have it, the system image GUID only where the image holds one.
void print_guid_lines(const uint64_t* guids, int ports, int count) {
    printf(fwburn_burn_msg::GUID_NODE, unsigned(guids[GUID_NODE] >> 32), unsigned(guids[GUID_NODE]));
    printf(fwburn_burn_msg::GUID_PORT1, unsigned(guids[GUID_PORT1] >> 32), unsigned(guids[GUID_PORT1]));
    if (ports > 1) printf(fwburn_burn_msg::GUID_PORT2, unsigned(guids[GUID_PORT2] >> 32), unsigned(guids[GUID_PORT2]));
    if (count == MAX_GUIDS)
        printf(fwburn_burn_msg::GUID_SYS_IMAGE, unsigned(guids[GUID_SYS_IMAGE] >> 32), unsigned(guids[GUID_SYS_IMAGE]));
}

void print_version(const char* label, const ImageInfo& info) {
    printf("%s", label);
    if (info.fw_version_found)
        printf(fwburn_burn_msg::VERSION_NUMBER, info.fw_version[0], info.fw_version[1], info.fw_version[2]);
    else
        printf(fwburn_burn_msg::VERSION_NA);
}

class ImagePatch {
public:
    explicit ImagePatch(std::vector<uint8_t>& image) : image_(image) {}

    // Writes the GUIDs into every firmware image of the buffer: the given ones
    // (asking first when interactive) or else the flash's.
    bool patch_guids(const uint64_t* given, const uint64_t* current, bool interactive, int ports, bool failsafe,
                     const FwImage images[2]);
    // Fills both pointer sectors' VSD and PSID fields, asking before a PSID changes.
    bool patch_vsd_psid(const BurnOptions& o, const ImageInfo& image, const ImageInfo& flash, uint32_t sector);

private:
    bool inside(uint64_t at, uint64_t length) const { return at + length <= image_.size(); }
    uint32_t word(uint32_t at) const { return get_be32(image_.data() + at); }
    bool find_guids(const char* name, const FwImage& image, std::vector<GuidPlace>& places);
    void write_text_field(uint32_t at, size_t length, const std::string& text);

    std::vector<uint8_t>& image_;
};

bool ImagePatch::find_guids(const char* name, const FwImage& image, std::vector<GuidPlace>& places) {
    const uint32_t start = image.start;
    if (!inside(start, image.layout.boot2())) {
        printf(fwburn_burn_msg::INSANE_GUID_POINTER, name, start);
        return false;
    }
    const uint64_t data = uint64_t(start) + word(start + image.layout.guid_ptr());
    if (data < SECTION_HEADER_SIZE || !inside(data, 4)) {
        printf(fwburn_burn_msg::INSANE_GUID_POINTER, name, unsigned(data));
        return false;
    }
    const uint32_t words = word(uint32_t(data) - SECTION_LENGTH_BEFORE_DATA);
    const int count = int(words / 2);
    if (count > int(image.layout.max_guid_words / 2)) {
        printf(fwburn_burn_msg::INSANE_GUID_NUMBER, name, count);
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
        printf(fwburn_burn_msg::NOT_GUID_SECTION, name, unsigned(data));
        return false;
    }
    if (!image.layout.guid_words_written(words)) {
        printf(image.layout.new_generation ? fwburn_burn_msg::NEW_GEN_GUID_SECTION_SIZE
                                           : fwburn_burn_msg::GUID_SECTION_SIZE,
               name, words);
        return false;
    }
    places.push_back({uint32_t(data), std::min(count, MAX_GUIDS), words});
    return true;
}

bool ImagePatch::patch_guids(const uint64_t* given, const uint64_t* current, bool interactive, int ports,
                             bool failsafe, const FwImage images[2]) {
    std::vector<GuidPlace> places;
    if (failsafe) {
        if (images[0].present) {
            if (!find_guids(fwburn_burn_msg::NAME_PRIMARY, images[0], places)) return false;
        } else {
            printf(fwburn_burn_msg::PS_NOT_VALID, fwburn_burn_msg::NAME_PRIMARY);
        }
        if (!images[1].present) {
            printf(fwburn_burn_msg::PS_NOT_VALID, fwburn_burn_msg::NAME_SECONDARY);
            return false;
        }
        if (!find_guids(fwburn_burn_msg::NAME_SECONDARY, images[1], places)) return false;
    } else if (!find_guids(fwburn_burn_msg::NAME_PRIMARY, images[0], places)) {
        return false;
    }
    const int count = places.front().count;
    if (interactive) printf(failsafe ? fwburn_burn_msg::FULL_IMAGE : fwburn_burn_msg::SHORT_IMAGE_GUIDS);

    const uint64_t* guids = given ? given : current;
    if (interactive && given) {
        if (count < MAX_GUIDS) printf(fwburn_burn_msg::OLD_IMAGE, count);
        if (current) {
            printf(fwburn_burn_msg::CURRENT_GUIDS);
            print_guid_lines(current, ports, count);
        }
        printf(fwburn_burn_msg::ABOUT_TO_BURN_GUIDS);
        print_guid_lines(given, ports, count);
        LastError answer;
        if (!ask(fwburn_burn_msg::Q_IS_IT_OK, answer)) return false;
    }

    for (const GuidPlace& place : places) {
        for (int i = 0; i < place.count; ++i) {
            put_be32(image_.data() + place.data + 8 * i, uint32_t(guids[i] >> 32));
            put_be32(image_.data() + place.data + 8 * i + 4, uint32_t(guids[i]));
        }
        const uint32_t header = place.data - SECTION_HEADER_SIZE;
        const uint32_t crc_at = place.data + 4 * place.words;
        put_be32(image_.data() + crc_at, Crc16::of_bytes(image_.data() + header, crc_at - header));
    }

    if (!interactive) {
        printf(fwburn_burn_msg::BURN_WITH_GUIDS);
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

bool ImagePatch::patch_vsd_psid(const BurnOptions& o, const ImageInfo& image, const ImageInfo& flash,
                                uint32_t sector) {
    LastError answer;
    const std::string psid = o.psid_given ? o.psid : std::string(image.psid);
    if (o.psid_given) {
        printf(fwburn_burn_msg::REPLACE_IMAGE_PSID, image.psid, o.psid.c_str());
        if (!ask(fwburn_burn_msg::Q_IS_IT_OK, answer)) return false;
    }
    if (flash.ps_read && strncmp(flash.psid, psid.c_str(), PSID_LEN) != 0) {
        printf(fwburn_burn_msg::REPLACE_FLASH_PSID, flash.psid, psid.c_str());
        if (!ask(fwburn_burn_msg::Q_IS_IT_OK, answer)) return false;
    }
    const std::string vsd = o.vsd_given ? o.vsd : flash.ps_read ? std::string(flash.vsd) : std::string();

    for (uint32_t ps : {sector, 2 * sector}) {
        if (!inside(ps, PS_SIZE)) continue;
        write_text_field(ps + PS_VSD_OFFSET, VSD_LEN, vsd);
        write_text_field(ps + PS_PSID_OFFSET, PSID_LEN, psid);
        put_be32(image_.data() + ps + PS_CRC_OFFSET, pointer_sector_crc(image_.data() + ps));
    }
    return true;
}

// burn -nofs and bb: the whole buffer at flash address 0, invariant sector included.
bool plain_burn(FlashDevice& flash, const std::vector<uint8_t>& image, bool block_burn, bool silent) {
    printf("\n");
    if (block_burn) printf(fwburn_burn_msg::BLOCK_BURN);
    printf(fwburn_burn_msg::NOT_FAILSAFE);
    LastError err;
    if (!ask(fwburn_burn_msg::Q_ARE_YOU_SURE, err)) return false;
    if (!write_with_progress(flash, 0, image.data(), uint32_t(image.size()), !silent, err)) {
        printf(fwburn_burn_msg::NON_FAILSAFE_FAILED, err.err());
        return false;
    }
    printf("\n");
    return true;
}

// Everything before the burn itself: the checks, the flash's fields and the
// patches of the in-memory image. The image and flash reads run silently, as
// they would otherwise show their verify lines.
bool prepare_burn(CommandContext& ctx, ImageInfo& image) {
    const BurnOptions& o = ctx.options;
    FileImage& file = *ctx.image;
    FlashDevice& flash = *ctx.flash;
    const VerifyOutput silent = VerifyOutput::silent();

    LastError err;
    VerifyResult verified;
    const uint32_t image_sector = file.get_sector_size();
    FwImage images[2];
    if (!verify_image(file, verified, err, silent) || !read_image_record(file, image, err, *silent.out) ||
        !find_fw_images(file, image, image_sector, images, err)) {
        printf(fwburn_burn_msg::NOT_VALID_IMAGE, o.image.c_str(), reason(err).c_str());
        return false;
    }
    if (image_sector && image_sector != flash.get_sector_size()) {
        printf(fwburn_burn_msg::SECTOR_SIZE_DIFFERS, flash.get_sector_size(), image_sector);
        return false;
    }

    // What the flash holds now; a flash without a readable image is no failure
    // yet, it only leaves its fields unknown.
    ImageInfo current;
    LastError ignored;
    read_image_record(flash, current, ignored, *silent.out);

    if (!o.guids_given && !current.info_read) {
        printf("\n");
        printf(fwburn_burn_msg::NO_FLASH_GUIDS);
        if (o.failsafe) printf(fwburn_burn_msg::CANT_BURN_FAILSAFE);
        return false;
    }
    const bool vsd_from_flash = !(o.vsd_given && o.psid_given) && !o.use_image_ps;
    if (vsd_from_flash && !current.ps_read) {
        printf("\n");
        if (o.failsafe) {
            printf(fwburn_burn_msg::NO_FLASH_VSD);
            printf(fwburn_burn_msg::CANT_BURN_FAILSAFE);
            return false;
        }
        printf(fwburn_burn_msg::NO_FLASH_VSD_WARNING);
        if (!ask(fwburn_burn_msg::Q_BLANK_VSD, err)) return false;
    }

    print_version(fwburn_burn_msg::CURRENT_VERSION, current);
    print_version(fwburn_burn_msg::NEW_VERSION, image);

    ImagePatch patch(file.data());
    const bool interactive = o.guids_given && isatty(STDIN_FILENO);
    if (!patch.patch_guids(o.guids_given ? o.guids : nullptr, current.info_read ? current.guids : nullptr,
                           interactive, ctx.port_count, image.failsafe, images))
        return false;
    if (image.failsafe && !o.use_image_ps && !patch.patch_vsd_psid(o, image, current, image_sector)) return false;

    // What reaches the flash is the patched buffer: it must still be an image the
    // adapter boots from, checked as verify checks it, before anything is written.
    VerifyResult patched;
    FwImage patched_images[2];
    if (!verify_image(file, patched, err, silent) ||
        !find_fw_images(file, image, image_sector, patched_images, err)) {
        printf(fwburn_burn_msg::PATCHED_NOT_VALID, reason(err).c_str());
        return false;
    }
    return true;
}

}  // namespace

bool run_burn(CommandContext& ctx) {
    const BurnOptions& o = ctx.options;
    if (o.vsd_given && o.vsd.size() > VSD_LEN) {
        printf(fwburn_burn_msg::VSD_TOO_LONG, o.vsd.size(), VSD_LEN);
        return false;
    }
    if (o.psid_given && o.psid.size() > PSID_LEN) {
        printf(fwburn_burn_msg::PSID_TOO_LONG, o.psid.size(), PSID_LEN);
        return false;
    }

    ImageInfo image;
    if (!prepare_burn(ctx, image)) return false;

    FlashDevice& flash = *ctx.flash;
    std::vector<uint8_t>& data = ctx.image->data();
    if (!o.failsafe) return plain_burn(flash, data, false, o.silent);
    if (!image.failsafe) {
        printf(fwburn_burn_msg::SHORT_IMAGE_FAILSAFE);
        return false;
    }

    FailsafeOptions fs;
    fs.single_image = o.single_image;
    fs.show_progress = !o.silent;
    fs.skip_is = o.skip_is;
    fs.questions = question_mode();
    LastError err;
    if (failsafe_burn(flash, data, fs, err)) return true;
    if (!flash.err_text().empty())
        printf(fwburn_burn_msg::FLASH_ACCESS_FAILED, flash.err());
    else
        printf(fwburn_burn_msg::FAILSAFE_FAILED, err.err());
    return false;
}

bool run_bb(CommandContext& ctx) { return plain_burn(*ctx.flash, ctx.image->data(), true, ctx.options.silent); }
