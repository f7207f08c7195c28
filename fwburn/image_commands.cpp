#include "fwburn/image_commands.h"

#include <cstdio>

#include "common/json_object.h"
#include "common/last_error.h"
#include "fwburn/flash/cfi_flash.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/flash_commands.h"
#include "fwburn/image/image_messages.h"
#include "fwburn/image/query.h"
#include "fwburn/image/verify.h"
#include "fwburn/messages.h"

namespace fwburn {

namespace {

std::string hex_guid(uint64_t guid) { return format_text("%016llx", static_cast<unsigned long long>(guid)); }

// The flash part a device carries; null when query reads an image file.
std::string flash_json(FlashDevice* flash) {
    if (!flash) return "null";
    return JsonObject()
        .text("kind", dynamic_cast<CfiFlash*>(flash) ? "parallel" : "spi")
        .number("size", flash->get_size())
        .number("sector_size", flash->get_sector_size())
        .str();
}

// Where the command read, as the first members of its object.
JsonObject source_json(const CommandContext& ctx) {
    JsonObject o;
    o.text("source", ctx.image ? "image file" : "flash").text("name", ctx.source_name);
    if (ctx.options.device.empty()) o.null("device");
    else o.text("device", ctx.options.device);
    return o;
}

void optional_number(JsonObject& o, const char* key, bool known, uint64_t value) {
    if (known) o.number(key, value);
    else o.null(key);
}

void optional_text(JsonObject& o, const char* key, bool known, const std::string& value) {
    if (known) o.text(key, value);
    else o.null(key);
}

std::string range_json(const CheckedRange& r) {
    JsonObject o;
    o.text("copy", r.copy);
    optional_text(o, "section", !r.section.empty(), r.section);
    o.number("start", r.start);
    optional_number(o, "end", r.range_known, r.end);
    optional_number(o, "size", r.range_known, r.size);
    optional_number(o, "crc", r.crc_known, r.crc);
    o.text("result", r.result);
    optional_text(o, "error", !r.error.empty(), r.error);
    return o.str();
}

// verify's walk as one object: every range it checked, in walk order, and the
// verdict of the text form.
std::string verify_json(const CommandContext& ctx, bool ok, const VerifyResult& result, const VerifyRecord& record,
                        const LastError& err) {
    JsonObject o = source_json(ctx);
    optional_text(o, "image_type", result.form_known,
                  result.failsafe ? fwburn_image_msg::IMAGE_TYPE_FAILSAFE : fwburn_image_msg::IMAGE_TYPE_SHORT);
    JsonArray sections;
    for (const CheckedRange& r : record.ranges) sections.add(range_json(r));
    o.raw("sections", sections.str());
    o.text("result", ok ? "ok" : "failed");
    std::string error = err.err_text();
    if (error.ends_with('\n')) error.pop_back();
    optional_text(o, "error", !ok, error);
    return o.str();
}

// query's record as one object: the same values as the text form, each in its
// own member, with null for what the text leaves out.
std::string query_json(const CommandContext& ctx, const ImageInfo& info) {
    JsonObject guids;
    const char* const guid_names[MAX_GUIDS] = {"node", "port1", "port2", "sys_image"};
    for (int i = 0; i < MAX_GUIDS; ++i)
        if (i != GUID_PORT2_SLOT || ctx.port_count > 1) guids.text(guid_names[i], hex_guid(info.guids[i]));

    JsonObject o = source_json(ctx);
    o.text("image_type", info.failsafe ? fwburn_image_msg::IMAGE_TYPE_FAILSAFE : fwburn_image_msg::IMAGE_TYPE_SHORT);
    if (info.fw_version_found)
        o.text("fw_version", format_text("%d.%d.%d", info.fw_version[0], info.fw_version[1], info.fw_version[2]));
    else o.null("fw_version");
    if (info.failsafe) o.number("is_version", info.is_version);
    else o.null("is_version");
    if (info.device_id_found) o.number("device_id", info.device_id);
    else o.null("device_id");
    o.number("chip_revision", info.chip_revision);
    o.raw("guids", guids.str());
    o.text("vsd", info.vsd).text("psid", info.psid);
    // Which of the two failsafe copies the pointer sectors select.
    if (!info.ps_read) o.null("active_copy");
    else o.text("active_copy", info.ps_address == ctx.source->get_sector_size() ? "primary" : "secondary");
    o.number("image_start", info.image_start);
    o.raw("flash", flash_json(ctx.flash));
    return o.str();
}

}  // namespace

bool run_verify(CommandContext& ctx) {
    VerifyResult result;
    LastError err;
    VerifyOutput output;
    VerifyRecord record;
    if (ctx.options.json) {
        output = VerifyOutput::silent();
        output.record = &record;
    }
    output.print_crc = ctx.options.print_crc;
    const bool ok = verify_image(*ctx.source, result, err, output);
    if (ctx.options.json) printf("%s\n", verify_json(ctx, ok, result, record, err).c_str());
    else fputs(ok ? fwburn_msg::VERIFY_OK : fwburn_msg::VERIFY_FAILED, stdout);
    return ok;
}

bool run_query(CommandContext& ctx) {
    ImageInfo info;
    LastError err;
    if (!read_image_record(*ctx.source, info, err)) {
        printf(fwburn_msg::QUERY_FAILED, ctx.source_kind, ctx.source_name, err.err());
        return false;
    }
    if (ctx.options.json) printf("%s\n", query_json(ctx, info).c_str());
    else print_query(info, ctx.port_count);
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

}  // namespace fwburn
