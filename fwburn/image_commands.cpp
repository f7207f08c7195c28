#include "fwburn/image_commands.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "fwburn/flash_device.h"
#include "fwburn/flash_messages.h"
#include "fwburn/image_layout.h"
#include "fwburn/layout_messages.h"
#include "fwburn/query.h"
#include "fwburn/settings.h"
#include "fwburn/verify.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

}  // namespace

bool run_verify(CommandContext& ctx) {
    VerifyResult result;
    LastError err;
    if (!verify_image(*ctx.source, result, err)) {
        printf(MSG_VERIFY_FAILED);
        return false;
    }
    printf(MSG_VERIFY_OK);
    return true;
}

bool run_query(CommandContext& ctx) {
    ImageInfo info;
    LastError err;
    if (!read_image_record(*ctx.source, info, err)) {
        printf(MSG_QUERY_FAILED, ctx.source_kind, ctx.source_name, err.err());
        return false;
    }
    print_query(info, ctx.port_count);
    return true;
}

bool run_ri(CommandContext& ctx) {
    if (ctx.params.empty()) {
        printf(MSG_MISSED_CMD_PARAM, "<OUT_FILENAME>", ctx.name);
        return false;
    }
    const char* out_name = ctx.params[0].c_str();
    QuietScope quiet;
    // The walk only tells where the image ends; a damaged image is saved as it is,
    // up to the end of the last section the walk could read.
    VerifyResult result;
    LastError ignored;
    verify_image(*ctx.flash, result, ignored);

    std::unique_ptr<FILE, FileCloser> out(fopen(out_name, "wb"));
    if (!out) {
        fputs(MSG_CANT_OPEN_OUTPUT, stderr);
        perror(out_name);
        return false;
    }
    std::vector<uint8_t> bytes(result.image_end);
    if (!ctx.flash->read(0, bytes.data(), uint32_t(bytes.size()))) {
        printf(MSG_READ_FAILED, ctx.flash->err());
        return false;
    }
    if (fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() || fflush(out.get()) != 0) {
        perror(MSG_WRITE_ERROR);
        return false;
    }
    return true;
}

bool run_dc(CommandContext& ctx) {
    QuietScope quiet;
    VerifyResult result;
    LastError ignored;
    verify_image(*ctx.source, result, ignored);
    // Dumping the collected configuration is not part of this build.
    printf(MSG_DC_FAILED, ERR_DC_DISABLED);
    return false;
}
