/*
 * Carries out what the image kinds share when a file is written. write resolves the format
 * keyword, sets files_ for the time of the call and runs write_files, which opens the text file,
 * writes its opening lines and calls write_body of the derived class. For binary output write_body
 * opens the file itself through open_binary, which depends on files_ being set.
 */
#include "fwgen/output/image_output.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

#include "fwgen/output/output_messages.h"
#include "fwgen/params/geo_values.h"
#include "fwgen/params/output_files.h"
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

bool ImageOutput::write(const std::string& path, const char* keyword, uint32_t device_id, OutputFiles* files) {
    ImageFormat format;
    // keyword is not null here, since lookup_format accepts null as the text image.
    if (!lookup_format(keyword, format)) return fail(fwgen_output_msg::FORMAT_NOT_SUPPORTED, keyword);
    header.device_id = device_id;
    OutputFiles own;
    files_ = files ? files : &own;
    bool ok = write_files(path, format);
    files_ = nullptr;
    // Only files opened through the local object are committed here, and only after a complete
    // write; a caller that passed its own OutputFiles commits them itself.
    if (ok && !files && !own.commit()) ok = fail_text(own.err_text());
    return ok;
}

bool ImageOutput::write_files(const std::string& path, ImageFormat format) {
    if (format == FORMAT_BINARY) return write_body(nullptr, path, format);
    FILE* file = open_binary(path);
    if (!file) return false;
    ImgWriter text(file);
    text.empty_line();
    if (format == FORMAT_IMAGE) text.header(header);
    if (failsafe) write_failsafe_header(text);
    if (!write_body(&text, path, format)) {
        std::fclose(file);
        return false;
    }
    return close_binary(file);
}

FILE* ImageOutput::open_binary(const std::string& path) {
    FILE* file = files_->open(path);
    if (!file) fail(fwgen_output_msg::CANT_OPEN, path.c_str(), std::strerror(errno));
    return file;
}

bool ImageOutput::close_binary(FILE* file) {
    // The error flag must be read before fclose, which ends the stream. fclose can fail as well,
    // when the last buffered bytes cannot be written.
    const bool write_error = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || write_error) return fail(fwgen_output_msg::WRITE_FAILED, std::strerror(errno));
    return true;
}

void fill_version_lines(ParamDb& params, ImgHeader& header) {
    const struct {
        const char* name;
        std::optional<uint32_t>& line;
    } VERSIONS[] = {{"FWInfo.FW_VER_MAJOR", header.major},
                    {"FWInfo.FW_VER_MINOR", header.minor},
                    {"FWInfo.FW_VER_SUBMINOR", header.subminor}};
    // line refers to the field in header, so the assignment fills the header; a parameter that is
    // not found leaves its field as it was.
    for (const auto& v : VERSIONS) {
        if (Param* p = params.find(v.name)) v.line = p->get_u32(DEFAULT_GEO);
    }
}
