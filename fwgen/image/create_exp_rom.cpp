// Sections filled from files given on the command line.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fwgen/image/im_section.h"
#include "fwgen/image/image_messages.h"
#include "hcaimage/hca_layout.h"
#include "imgfile/img_reader.h"

namespace {

// Appends to out only after each check has passed, so a failure leaves out as it was.
bool read_raw(const std::string& path, std::vector<uint8_t>& out, LastError& err) {
    using namespace fwgen_image_msg;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return err.fail(RAW_CANT_OPEN, path.c_str(), strerror(errno));
    struct stat st;
    if (fstat(fileno(f), &st) != 0) {
        // fclose may change errno, so it is saved first.
        const int e = errno;
        fclose(f);
        return err.fail(RAW_CANT_STAT, path.c_str(), strerror(e));
    }
    const size_t size = size_t(st.st_size);
    std::vector<uint8_t> bytes(size);
    // An empty vector's data() may be null, so an empty file skips fread and succeeds with no
    // bytes.
    const size_t got = size ? fread(bytes.data(), 1, size, f) : 0;
    const bool failed = ferror(f);
    const int e = errno;
    fclose(f);
    if (failed) return err.fail(RAW_READ_ERROR, path.c_str(), strerror(e));
    if (got != size) return err.fail(RAW_SHORT_READ, path.c_str(), int(got), long(size));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

// Joins the bytes of the blocks end to end, in the order the reader returns them.
bool read_text_image(const std::string& path, std::vector<uint8_t>& out, LastError& err) {
    ImgBlockReader reader;
    std::vector<ImgBlock> blocks;
    if (!reader.read(path, blocks)) return err.fail_text(reader.err_text());
    for (const ImgBlock& b : blocks) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    return true;
}

}  // namespace

// data, address and type are assigned only at the end, so a failed load leaves them unchanged. The
// type is checked before the file is opened.
bool GpSect::CreateExpRom(const std::string& path, uint32_t section_type) {
    using namespace fwgen_image_msg;
    const char* kind = section_type == SECT_ROM             ? KIND_EXP_ROM
                       : section_type == SECT_USER_DATA      ? KIND_USER_DATA
                       : section_type == SECT_FW_CONFIGURATION ? KIND_FW_CONF
                                                               : nullptr;
    if (!kind) return fail(EXP_ROM_TYPE, int(section_type));

    const size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::vector<uint8_t> bytes;
    // Only all-lowercase or all-uppercase extensions match. A configuration file named .img is
    // parsed as a text image too, before it is compressed.
    if (ext == "img" || ext == "IMG") {
        if (!read_text_image(path, bytes, *this)) return false;
    } else if (ext == "bin" || ext == "BIN" || section_type == SECT_FW_CONFIGURATION) {
        if (!read_raw(path, bytes, *this)) return false;
    } else {
        return fail(BAD_EXTENSION, kind, path.c_str());
    }

    if (section_type == SECT_FW_CONFIGURATION) {
        const uLong n = uLong(bytes.size());
        // Leaves room for data that does not shrink: 1000 bytes reserve 1000 + 10 + 12 = 1022.
        // compress2 then replaces packed_size with the real length.
        uLongf packed_size = n + (n + 12) / 100 + 12;
        std::vector<uint8_t> packed(packed_size);
        const int rc = compress2(packed.data(), &packed_size, bytes.data(), n, 9);
        if (rc != Z_OK) return fail(COMPRESS_FAILED, path.c_str(), rc);
        // The header counts whole words, so 13 packed bytes become 16. resize clears only bytes it
        // adds, hence the fill for bytes 13 to 15 when the buffer shrinks.
        packed.resize((packed_size + 3) / 4 * 4, 0);
        std::fill(packed.begin() + packed_size, packed.end(), 0);
        bytes.swap(packed);
    } else if (bytes.size() % 4 != 0) {
        // The header length is the byte count divided by 4, so a partial last word could not be
        // expressed.
        return fail(BAD_SIZE, kind, unsigned(bytes.size()), path.c_str());
    }
    data = std::move(bytes);
    address = 0;
    type = section_type;
    return true;
}
