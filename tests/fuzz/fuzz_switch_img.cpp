// The switch burner's text image file reader (".img") on arbitrary text, and
// the scan of what it loaded, as eeburn reads an image file before a burn.
#include <cstdint>
#include <cstdio>

#include "eeburn/image/eeprom_image.h"
#include "eeburn/image/eeprom_image_file.h"
#include "tests/fuzz/fuzz_files.h"

using namespace eeburn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "w");
    EepromImageFile file;
    if (!file.open(fuzz_file("switch.img", data, size).c_str())) return 0;
    EepromImage image;
    LastError err;
    if (scan(file, file.primaryAddress(), image, sink, false, err)) getSpecialFields(image, err);
    return 0;
}
