/*
 * Writes an adapter image as text blocks or raw flash bytes. write_body sends the sections through
 * write_sections: once at base 0 for a short image, three times for a failsafe one, with the same
 * copy at both bases. write_position_ runs on across these calls, so they must go in ascending
 * flash order.
 */
#include "fwgen/output/adapter_output.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "fwgen/output/output_messages.h"

OutSection fixed_section(std::string name, uint32_t offset, std::vector<uint8_t> bytes) {
    // The closure owns the bytes and only reads them, so a failsafe image can encode the section
    // once per copy.
    return {std::move(name), offset,
            [bytes = std::move(bytes)](std::vector<uint8_t>& out) { out.insert(out.end(), bytes.begin(), bytes.end()); }};
}

void AdapterOutput::write_failsafe_header(ImgWriter& text) {
    text.adapter_failsafe(ps_position[0], primary_base, ps_position[1], secondary_base);
}

bool AdapterOutput::write_body(ImgWriter* text, const std::string& path, ImageFormat format) {
    if (format == FORMAT_DWORDS) return fail(fwgen_output_msg::HCA_FORMATS);
    std::unique_ptr<FILE, int (*)(FILE*)> binary(nullptr, std::fclose);
    if (format == FORMAT_BINARY) {
        binary.reset(open_binary(path));
        if (!binary) return false;
        write_position_ = 0;
    }
    FILE* bin = binary.get();
    if (failsafe) {
        if (!write_sections(text, bin, invariant, 0) || !write_sections(text, bin, copy, primary_base) ||
            !write_sections(text, bin, copy, secondary_base))
            return false;
    } else if (!write_sections(text, bin, copy, 0)) {
        return false;
    }
    // Ownership is released first, as close_binary closes the file itself and reports a failed
    // flush; early returns leave closing to the unique_ptr.
    return !bin || close_binary(binary.release());
}

bool AdapterOutput::write_sections(ImgWriter* text, FILE* binary, const std::vector<OutSection>& sections,
                                   uint32_t base) {
    static const std::vector<uint8_t> FILL(0x10000, 0xFF);
    for (const OutSection& s : sections) {
        const uint32_t at = base + s.offset;
        buffer_.clear();
        s.encode(buffer_);
        if (!binary) {
            text->block(s.name, at, 0, buffer_.data(), buffer_.size());
            continue;
        }
        // A section that lies below what is already written gets no fill: it
        // follows on directly.
        while (write_position_ < at) {
            // A gap of 0x18000 bytes is filled in two rounds, 0x10000 and then 0x8000.
            const size_t n = std::min<size_t>(FILL.size(), at - write_position_);
            std::fwrite(FILL.data(), 1, n, binary);
            write_position_ += uint32_t(n);
        }
        std::fwrite(buffer_.data(), 1, buffer_.size(), binary);
        write_position_ += uint32_t(buffer_.size());
        if (std::ferror(binary)) return fail(fwgen_output_msg::WRITE_FAILED, std::strerror(errno));
    }
    return true;
}
