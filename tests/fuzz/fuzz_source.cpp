// The firmware source reader on arbitrary files. The first byte chooses the
// device (adapter or switch: only the adapter's binary sections carry crstart)
// and whether the rest is read as it is or gzip-compressed first, so that the
// compressed path sees the same variety of content as the plain one.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "fwgen/source/multi_file.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

std::string gzip(const uint8_t* data, size_t size) {
    z_stream z{};
    // 16 + window bits: a gzip header and trailer around the deflate stream.
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, size), '\0');
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = unsigned(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = unsigned(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    const std::string path = (mode & 1) ? fuzz_file("source.fw.gz", gzip(data, size))
                                        : fuzz_file("source.fw", data, size);
    MultiFile source((mode & 2) ? MultiFile::SWITCH_DEVICE : 23108);
    if (!source.read(path)) return 0;
    // What the image side asks of a source that read.
    for (const std::string& name : source.binary_names())
        if (!source.find(name)->binary) __builtin_trap();
    for (const std::string& name : source.crspace_names())
        if (!source.find(name)->is_crspace()) __builtin_trap();
    return 0;
}
