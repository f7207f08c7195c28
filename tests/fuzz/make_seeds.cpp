// Writes the seeds that test builders make (adapter images, the pieces of a
// flash) into tests/fuzz/corpus. Run by hand after a change to the image
// layout: make_seeds <corpus directory>.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/hca_image.h"
#include "tests/support/switch_image_builder.h"

namespace {

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void write(const std::string& path, const std::string& text) {
    write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The switch scan target's form: the EEPROMs' bytes of one copy one after the other, the
// erased tail of the last one left out.
std::vector<uint8_t> eeproms(const SwitchImage& image) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& bytes : image.eeprom_bytes(false)) out.insert(out.end(), bytes.begin(), bytes.end());
    while (!out.empty() && out.back() == 0xFF) out.pop_back();
    return out;
}

// The flash target's form: a flash selector byte, then each run of bytes that
// are not erased as a 3-byte address, a 2-byte length and the bytes.
std::vector<uint8_t> pieces(uint8_t flash, const std::vector<uint8_t>& image) {
    std::vector<uint8_t> out = {flash};
    for (size_t at = 0; at < image.size();) {
        if (image[at] == 0xFF) {
            ++at;
            continue;
        }
        size_t end = at;
        // Short runs of 0xFF inside data stay in the piece.
        while (end < image.size() && end - at < 0xFFFF &&
               !(image[end] == 0xFF && end + 8 <= image.size() && std::vector<uint8_t>(image.begin() + end, image.begin() + end + 8) == std::vector<uint8_t>(8, 0xFF)))
            ++end;
        const size_t n = end - at;
        out.insert(out.end(), {uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at), uint8_t(n >> 8), uint8_t(n)});
        out.insert(out.end(), image.begin() + at, image.begin() + end);
        at = end;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <corpus directory>\n");
        return 2;
    }
    const std::string dir = argv[1];
    HcaImageRecipe small;
    small.sector_size = 0x1000;
    write(dir + "/fuzz_hca_file/failsafe", build_hca_image(small).bytes);
    HcaImageRecipe shrt;
    shrt.failsafe = false;
    write(dir + "/fuzz_hca_file/short", build_hca_image(shrt).bytes);
    HcaImageRecipe boot3 = small;
    boot3.boot3_words = 4;
    boot3.info.push_back(info_vsd("vsd"));
    write(dir + "/fuzz_hca_file/boot3", build_hca_image(boot3).bytes);
    HcaImageRecipe new_gen = shrt;
    new_gen.new_generation = true;
    new_gen.macs = {0x00000002C9000100, 0x00000002C9000101};
    new_gen.info.push_back(info_vsd("vsd"));
    write(dir + "/fuzz_hca_file/new_generation", build_hca_image(new_gen).bytes);

    HcaImageRecipe flash;  // 64 KB sectors, as both simulated flashes have
    flash.flash_size = 0x100000;
    const std::vector<uint8_t> image = build_hca_image(flash).bytes;
    write(dir + "/fuzz_hca_flash/cfi_failsafe", pieces(0, image));
    write(dir + "/fuzz_hca_flash/spi_failsafe", pieces(1, image));
    write(dir + "/fuzz_hca_flash/cfi_short", pieces(0, build_hca_image(shrt).bytes));
    write(dir + "/fuzz_hca_flash/cfi_new_generation", pieces(0, build_hca_image(new_gen).bytes));

    const SwitchImage sw = build_switch_image();
    SwitchImageRecipe bare;
    bare.with_special = false;
    bare.psid.reset();
    bare.main_code.clear();
    const SwitchImage sw_bare = build_switch_image(bare);
    write(dir + "/fuzz_switch_scan/failsafe", eeproms(sw));
    write(dir + "/fuzz_switch_scan/bare", eeproms(sw_bare));
    write(dir + "/fuzz_switch_img/failsafe.img", switch_image_text(sw, true));
    write(dir + "/fuzz_switch_img/single.img", switch_image_text(sw_bare, false));
    write(dir + "/fuzz_img_blocks/failsafe.img", switch_image_text(sw, true));
    return 0;
}
