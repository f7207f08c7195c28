#include "fwburn/image_commands.h"

#include <cstdio>

#include "fwburn/flash/flash_device.h"
#include "fwburn/flash_commands.h"
#include "fwburn/image/query.h"
#include "fwburn/image/verify.h"
#include "fwburn/messages.h"
#include "fwburn/settings.h"

bool run_verify(CommandContext& ctx) {
    VerifyResult result;
    LastError err;
    VerifyOutput output;
    output.print_crc = settings().print_crc;
    if (!verify_image(*ctx.source, result, err, output)) {
        printf(fwburn_msg::VERIFY_FAILED);
        return false;
    }
    printf(fwburn_msg::VERIFY_OK);
    return true;
}

bool run_query(CommandContext& ctx) {
    ImageInfo info;
    LastError err;
    if (!read_image_record(*ctx.source, info, err)) {
        printf(fwburn_msg::QUERY_FAILED, ctx.source_kind, ctx.source_name, err.err());
        return false;
    }
    print_query(info, ctx.port_count);
    return true;
}

bool run_ri(CommandContext& ctx) {
    if (ctx.params.empty()) {
        printf(fwburn_msg::MISSED_CMD_PARAM, "<OUT_FILENAME>", ctx.name);
        return false;
    }
    // The walk tells where the image ends. A flash that holds no bootable image
    // (blank, or damaged) has no such end; saving some prefix of it and calling
    // that a success would hand over a file that cannot be burnt.
    VerifyResult result;
    LastError err;
    if (!verify_image(*ctx.flash, result, err, VerifyOutput::silent())) {
        printf(fwburn_msg::VERIFY_FAILED);
        return false;
    }
    return save_range(*ctx.flash, 0, result.image_end, ctx.params[0].c_str());
}

bool run_dc(CommandContext& ctx) {
    VerifyResult result;
    LastError ignored;
    verify_image(*ctx.source, result, ignored, VerifyOutput::silent());
    // Dumping the collected configuration is not part of this build.
    printf(fwburn_msg::DC_FAILED, fwburn_msg::ERR_DC_DISABLED);
    return false;
}
