/*
 * Writes a text image: header directives, failsafe directives and blocks of hex bytes, in the
 * order in which the caller asks for them. Each method formats its text in a string and hands it
 * to `put`. Errors are not reported there but gathered by `close`, so only its result tells
 * whether the file is complete. `owned_` records whether the stream is the writer's to close.
 */
#include "imgfile/img_writer.h"

#include <cerrno>
#include <cstring>

#include "imgfile/img_messages.h"

// Closes an owned stream without reporting a failure; call `close` first to learn of one.
ImgWriter::~ImgWriter() {
    if (owned_ && file_) std::fclose(file_);
}

bool ImgWriter::open(const std::string& path) {
    if (owned_ && file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    owned_ = file_ != nullptr;
    if (!file_) return fail(imgfile_msg::CANT_OPEN, path.c_str(), std::strerror(errno));
    return true;
}

// Flushing forces buffered text out so that a full disk shows here. A stream that is not owned is
// flushed but left open, and with no stream at all the call succeeds.
bool ImgWriter::close() {
    if (!file_) return true;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    // Kept before `fclose`, which may change errno.
    const int saved = errno;
    if (owned_ && std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    owned_ = false;
    if (!ok) return fail(imgfile_msg::WRITE_FAILED, std::strerror(saved ? saved : errno));
    return true;
}

// Needs a stream in `file_`. The result of `fwrite` can be ignored because the stream's error flag
// stays set until `close` tests it.
void ImgWriter::put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), file_); }

void ImgWriter::empty_line() { put("\n"); }

namespace {

void replace_lines(std::string& out, const char* field, const std::vector<ReplaceRecord>& records) {
    // The three-letter fields (BSN, VSD, CRC) take two blanks.
    const char* pad = std::strlen(field) == 3 ? "  " : " ";
    for (const ReplaceRecord& r : records)
        out += format_text("%s %s%s%08x %02x\n", img::REPLACE, field, pad, r.position, r.device);
}

}  // namespace

// Version lines appear only for values that are set, while the empty lines between the groups are
// written even when a group has no entries.
void ImgWriter::header(const ImgHeader& h) {
    std::string out = format_text("%s VT%d\n", img::DEVICE_TYPE, int(h.device_id));
    if (h.major) out += format_text("%s %d\n", img::MAJ_FW_VER, int(*h.major));
    if (h.minor) out += format_text("%s %d\n", img::MIN_FW_VER, int(*h.minor));
    if (h.subminor) out += format_text("%s %d\n", img::SUB_MIN_FW_VER, int(*h.subminor));
    out += "\n";
    for (const swimage::EepromEntry& e : h.eeproms.entries())
        out += format_text("%s %08x %02x\n", img::DEVMAP, e.size, e.i2cAddress);
    out += "\n";
    replace_lines(out, img::FIELD_GUID, h.guid);
    replace_lines(out, img::FIELD_GUIDS, h.guids);
    replace_lines(out, img::FIELD_SYSGUID, h.sysguid);
    replace_lines(out, img::FIELD_BSN, h.bsn);
    replace_lines(out, img::FIELD_VSD, h.vsd);
    // The CRC line has three position and device pairs, so it is built here and writes its two
    // blanks itself.
    for (const CrcRecord& c : h.crc)
        out += format_text("%s %s  %08x %02x %08x %02x %08x %02x\n", img::REPLACE, img::FIELD_CRC, c.from.position,
                           c.from.device, c.to.position, c.to.device, c.crc.position, c.crc.device);
    out += "\n";
    put(out);
}

void ImgWriter::adapter_failsafe(uint32_t ps0, uint32_t image0, uint32_t ps1, uint32_t image1) {
    std::string out;
    const uint32_t ps[2] = {ps0, ps1};
    const uint32_t image[2] = {image0, image1};
    for (int copy = 0; copy < 2; ++copy) {
        // The keywords are padded to one width so that the numbers line up.
        out += format_text("%-9s %d %08x %02x\n", img::PS, copy, ps[copy], 0);
        // The signature lies 8 bytes into the pointer sector: a sector at 0x10000 gives 0x10008.
        out += format_text("%-9s %d %08x %02x\n", img::SIGNATURE, copy, ps[copy] + 8, 0);
        out += format_text("%-9s %d %08x %02x\n\n", img::IMAGE, copy, image[copy], 0);
    }
    out += "\n";
    put(out);
}

// Both images start at position 0, since each lies in an EEPROM of its own and the device address
// tells them apart.
void ImgWriter::switch_failsafe(uint8_t eeprom0, uint8_t eeprom1) {
    put(format_text("%s %d %08x %02x\n%s %d %08x %02x\n\n", img::IMAGE, 0, 0, eeprom0, img::IMAGE, 1, 0, eeprom1));
}

void ImgWriter::block(const std::string& name, uint32_t position, uint8_t device, const uint8_t* bytes,
                      size_t size) {
    std::string out;
    append_img_block(out, name, position, device, bytes, size);
    put(out);
}

// Appends to `out` and keeps what is already there. With size 0 `bytes` is not read, and END
// follows START directly.
void append_img_block(std::string& out, const std::string& name, uint32_t position, uint8_t device,
                      const uint8_t* bytes, size_t size) {
    static const char HEX[] = "0123456789abcdef";
    out += format_text("%s %s %08x %02x\n", img::START, name.c_str(), position, device);
    // Three characters per byte, a line end per four bytes, and 16 to cover the END line and the
    // breaks around it.
    out.reserve(out.size() + size * 3 + size / 4 + name.size() + 16);
    for (size_t i = 0; i < size; ++i) {
        out += ' ';
        out += HEX[bytes[i] >> 4];
        out += HEX[bytes[i] & 15];
        // Ends a full line after bytes 4, 8 and so on. For 6 bytes the remainder 2 makes the check
        // after the loop end the short line; for 8 it is 0 and adds nothing.
        if (i % img::BYTES_PER_LINE == img::BYTES_PER_LINE - 1) out += '\n';
    }
    if (size % img::BYTES_PER_LINE) out += '\n';
    out += img::END;
    out += ' ';
    out += name;
    out += "\n\n";
}
