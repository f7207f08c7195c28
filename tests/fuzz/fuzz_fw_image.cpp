// The remote burner's text image file reader (".img") on arbitrary text, then
// what a burn asks of the loaded image before it talks to a server: the
// listing, the copies' addresses, and for each section the fields and CRC
// words it fills in, blanked in a copy of the section's bytes as a burn does,
// so that a range the reader let through that leaves the section shows up.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "netburn/fw_image.h"
#include "korva/korva_error.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

template <class F>
void quietly(F&& f) {
    try {
        f();
    } catch (const korva::KorvaError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FwImage image;
    try {
        image.Open(fuzz_file("remote.img", data, size));
    } catch (const korva::KorvaError&) {
        return 0;
    }
    image.PrintStatus();
    image.TotalSize();
    for (int copy = 0; copy < 2; ++copy) {
        quietly([&] { image.SectionAt(image.PsAddr(copy)); });
        quietly([&] { image.SignatureAddr(copy); });
    }
    quietly([&] {
        for (uint32_t address : image.FirstImageSectors()) image.Sections().at(address);
    });
    for (const auto& [from, section] : image.Sections()) {
        quietly([&, from = from, &bytes = section.bytes] {
            const uint32_t length = uint32_t(bytes.size());
            std::vector<uint8_t> copy = bytes;
            for (const ReplaceField& f : image.ReplaceFields(from, length))
                std::fill_n(copy.begin() + (f.address - from), f.size, 0xFF);
            for (const ReplaceCrc& c : image.ReplaceCrcs(from, length)) {
                std::fill_n(copy.begin() + (c.crc_address - from), 4, 0xFF);
                std::fill_n(copy.begin() + (c.first - from), c.length, 0);
            }
        });
    }
    return 0;
}
