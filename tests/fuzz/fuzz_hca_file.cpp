// The verify walk and the query readers on an arbitrary image file.
#include <cstdint>

#include "fwburn/file_image.h"
#include "fwburn/image_layout.h"
#include "fwburn/query.h"
#include "fwburn/settings.h"
#include "fwburn/verify.h"
#include "tests/fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    settings().quiet = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileImage image;
    if (!image.open(fuzz_file("image.bin", data, size).c_str())) return 0;
    VerifyResult result;
    LastError err;
    verify_image(image, result, err);
    ImageInfo info;
    if (read_image_record(image, info, err)) print_query(info, 2);
    return 0;
}
