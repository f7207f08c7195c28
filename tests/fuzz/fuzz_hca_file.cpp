// The verify walk and the query readers on an arbitrary image file.
#include <cstdint>
#include <cstdio>

#include "fwburn/image/file_image.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/query.h"
#include "fwburn/image/verify.h"
#include "tests/fuzz/fuzz_files.h"


using namespace fwburn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileImage image;
    if (!image.open(fuzz_file("image.bin", data, size).c_str())) return 0;
    // Every line printed, into nothing.
    static MessageSink sink(std::fopen("/dev/null", "w"));
    VerifyResult result;
    LastError err;
    verify_image(image, result, err, VerifyOutput{&sink, true});
    ImageInfo info;
    if (read_image_record(image, info, err, sink)) print_query(info, 2, sink);
    return 0;
}
