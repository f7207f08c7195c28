#include "fwburn/burn_command.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fwburn/burn/burn_messages.h"
#include "fwburn/burn/failsafe_burn.h"
#include "fwburn/burn/image_patch.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/image/file_image.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/verify.h"

namespace fwburn {

namespace {

// A failing check's text without the line end that a verify line keeps: inside
// the parentheses of a message it would break the line.
std::string reason(const LastError& err) {
    std::string why = err.err_text();
    if (!why.empty() && why.back() == '\n') why.pop_back();
    return why;
}

void print_version(const char* label, const ImageInfo& info) {
    printf("%s", label);
    if (info.fw_version_found)
        printf(fwburn_burn_msg::VERSION_NUMBER, info.fw_version[0], info.fw_version[1], info.fw_version[2]);
    else
        printf(fwburn_burn_msg::VERSION_NA);
}

// burn -nofs and bb: the whole buffer at flash address 0, invariant sector included.
bool plain_burn(FlashDevice& flash, const std::vector<uint8_t>& image, bool block_burn, const BurnOptions& o) {
    printf("\n");
    if (block_burn) printf(fwburn_burn_msg::BLOCK_BURN);
    printf(fwburn_burn_msg::NOT_FAILSAFE);
    LastError err;
    if (!ask(fwburn_burn_msg::Q_ARE_YOU_SURE, o, err)) return false;
    if (!write_with_progress(flash, 0, image.data(), uint32_t(image.size()), !o.silent, err)) {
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
    // No answer to a question and no mode makes another device's image boot here.
    if (image.device_id_found && flash.device_id() != 0 && image.device_id != flash.device_id()) {
        printf(fwburn_burn_msg::DEVICE_ID_DIFFERS, o.image.c_str(), unsigned(image.device_id),
               unsigned(flash.device_id()));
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
        if (!ask(fwburn_burn_msg::Q_BLANK_VSD, o, err)) return false;
    }

    print_version(fwburn_burn_msg::CURRENT_VERSION, current);
    print_version(fwburn_burn_msg::NEW_VERSION, image);

    ImagePatch patch(file.data(), question_mode(o), MessageSink::standard());
    const bool interactive = o.guids_given && isatty(STDIN_FILENO);
    if (!patch.patch_guids(o.guids_given ? o.guids : nullptr, current.info_read ? current.guids : nullptr,
                           interactive, ctx.port_count, image.failsafe, images))
        return false;
    if (image.failsafe && !o.use_image_ps &&
        !patch.patch_vsd_psid(o.vsd_given ? &o.vsd : nullptr, o.psid_given ? &o.psid : nullptr, image, current,
                              image_sector))
        return false;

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
    if (!o.failsafe) return plain_burn(flash, data, false, o);
    if (!image.failsafe) {
        printf(fwburn_burn_msg::SHORT_IMAGE_FAILSAFE);
        return false;
    }

    FailsafeOptions fs;
    fs.single_image = o.single_image;
    fs.show_progress = !o.silent;
    fs.skip_is = o.skip_is;
    fs.questions = question_mode(o);
    LastError err;
    if (failsafe_burn(flash, data, fs, err)) return true;
    if (!flash.err_text().empty())
        printf(fwburn_burn_msg::FLASH_ACCESS_FAILED, flash.err());
    else
        printf(fwburn_burn_msg::FAILSAFE_FAILED, err.err());
    return false;
}

bool run_bb(CommandContext& ctx) { return plain_burn(*ctx.flash, ctx.image->data(), true, ctx.options); }

}  // namespace fwburn
