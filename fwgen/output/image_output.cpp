#include "fwgen/output/image_output.h"

#include <strings.h>

#include "fwgen/output/output_messages.h"
#include "fwgen/params/geo_values.h"
#include "fwgen/params/param_db.h"

bool lookup_format(const char* keyword, ImageFormat& format) {
    static const struct {
        const char* keyword;
        ImageFormat format;
    } FORMATS[] = {{"image", FORMAT_IMAGE},
                   {"vtl", FORMAT_IMAGE},
                   {"vantrel", FORMAT_IMAGE},
                   {"dwords", FORMAT_DWORDS},
                   {"binary", FORMAT_BINARY}};
    if (!keyword) {
        format = FORMAT_IMAGE;
        return true;
    }
    for (const auto& f : FORMATS) {
        if (strcasecmp(keyword, f.keyword) == 0) {
            format = f.format;
            return true;
        }
    }
    return false;
}

bool ImageOutput::write(const std::string& path, const char* keyword, uint32_t device_id) {
    ImageFormat format;
    if (!lookup_format(keyword, format)) return fail(fwgen_output_msg::FORMAT_NOT_SUPPORTED, keyword);
    header.device_id = device_id;
    if (format == FORMAT_BINARY) return write_body(nullptr, path, format);
    ImgWriter text;
    if (!text.open(path)) return fail_text(text.err_text());
    text.empty_line();
    if (format == FORMAT_IMAGE) text.header(header);
    if (failsafe) write_failsafe_header(text);
    if (!write_body(&text, path, format)) return false;
    if (!text.close()) return fail_text(text.err_text());
    return true;
}

void fill_version_lines(ParamDb& params, ImgHeader& header) {
    const struct {
        const char* name;
        std::optional<uint32_t>& line;
    } VERSIONS[] = {{"FWInfo.FW_VER_MAJOR", header.major},
                    {"FWInfo.FW_VER_MINOR", header.minor},
                    {"FWInfo.FW_VER_SUBMINOR", header.subminor}};
    for (const auto& v : VERSIONS) {
        if (Param* p = params.find(v.name)) v.line = p->get_u32(DEFAULT_GEO);
    }
}
