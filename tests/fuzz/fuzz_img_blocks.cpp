// The image creator's reader of text image files (expansion ROM and user data
// given as ".img") on arbitrary text.
#include <cstdint>
#include <vector>

#include "imgfile/img_reader.h"
#include "tests/fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgBlockReader reader;
    std::vector<ImgBlock> blocks;
    reader.read(fuzz_file("blocks.img", data, size), blocks);
    return 0;
}
