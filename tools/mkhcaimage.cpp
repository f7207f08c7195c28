// mkhcaimage: writes a small burnable failsafe adapter image, so that the burner
// can be tried end to end on a simulated adapter.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/numbers.h"
#include "tools/hca_image_builder.h"

namespace {

// The version and device id defaults are repeated as literals in parse_args; those of the sector
// and flash size are whatever HcaImageRecipe starts with. The length limits are literals in both
// places as well.
const char* const USAGE =
    "Usage: mkhcaimage [options] OUTPUT\n"
    "Writes a failsafe adapter flash image (invariant sector, two pointer sectors and\n"
    "two copies of a small firmware image) to OUTPUT.\n"
    "\n"
    "Options:\n"
    "  --version MAJOR.MINOR.SUBMINOR  firmware version (default 1.0.0)\n"
    "  --guid GUID                     node GUID (hex); ports 1, 2 and the system image\n"
    "                                  get GUID+1, GUID+2 and GUID+3\n"
    "  --psid TEXT                     parameter set id, at most 16 characters\n"
    "  --vsd TEXT                      vendor specific data, at most 208 characters\n"
    "  --device-id ID                  adapter device id (default 23108)\n"
    "  --sector-size BYTES             flash sector size, a power of two (default 0x10000)\n"
    "  --flash-size BYTES              flash size recorded in the boot code (default 0x400000)\n";

// Returns false so that a caller can report and give up in one statement.
bool fail(const char* what, const char* value) {
    fprintf(stderr, "mkhcaimage: %s: %s\n", what, value);
    return false;
}

// Takes exactly three numbers, each of at most 16 bits.
bool parse_version(const char* text, uint16_t parts[3]) {
    std::string rest = text;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = rest.find('.');
        if ((dot == std::string::npos) != (i == 2)) return fail("invalid version", text);
        const std::string part = rest.substr(0, dot);
        uint32_t value;
        if (part.empty() || !parse_u32(part.c_str(), value) || value > 0xFFFF) return fail("invalid version", text);
        parts[i] = uint16_t(value);
        rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
    }
    return true;
}

// v & (v - 1) clears the lowest set bit, so nothing remains of a power of two: 0x10000 & 0xFFFF is
// 0, while 0x18000 & 0x17FFF leaves 0x10000. Zero has no bit to clear and is ruled out first.
bool power_of_two(uint32_t v) { return v && (v & (v - 1)) == 0; }

// Fills the recipe from the options; false after a message.
bool parse_args(int argc, char** argv, HcaImageRecipe& recipe, std::string& output) {
    // Kept as text until all arguments are read, so the default goes through the same parser as a
    // given version and the last --version counts.
    std::string version = "1.0.0";
    uint32_t device_id = 23108;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            fputs(USAGE, stdout);
            exit(0);
        }
        // Anything without two leading dashes is the output file, even "-x".
        if (arg.rfind("--", 0) != 0) {
            if (!output.empty()) return fail("more than one output file", argv[i]);
            output = arg;
            continue;
        }
        // Checked before the option's name, so an unknown option at the end is reported as missing
        // its value.
        if (i + 1 >= argc) return fail("missing value after", argv[i]);
        // The next argument is taken whatever it looks like: after --psid, "--vsd" would become
        // the PSID.
        const char* value = argv[++i];
        if (arg == "--version") {
            version = value;
        } else if (arg == "--guid") {
            uint64_t guid;
            if (parse_hex_u64(value, guid) != NumStatus::OK) return fail("invalid GUID", value);
            // Order: node, port 1, port 2, system image. --guid 0x10 gives 0x10, 0x11, 0x12 and
            // 0x13.
            recipe.guids = {guid, guid + 1, guid + 2, guid + 3};
        } else if (arg == "--psid") {
            if (strlen(value) > 16) return fail("PSID longer than 16 characters", value);
            recipe.psid = value;
        } else if (arg == "--vsd") {
            if (strlen(value) > 208) return fail("VSD longer than 208 characters", value);
            recipe.vsd = value;
        } else if (arg == "--device-id") {
            // Parsed as 32 bits and held to 16 here, so that the cast below loses nothing.
            if (!parse_u32(value, device_id) || device_id > 0xFFFF) return fail("invalid device id", value);
        } else if (arg == "--sector-size") {
            if (!parse_u32(value, recipe.sector_size) || !power_of_two(recipe.sector_size) || recipe.sector_size < 0x1000)
                return fail("sector size must be a power of two of at least 0x1000", value);
        } else if (arg == "--flash-size") {
            if (!parse_u32(value, recipe.flash_size) || !power_of_two(recipe.flash_size))
                return fail("flash size must be a power of two", value);
        } else {
            return fail("unknown option", argv[i - 1]);
        }
    }
    if (output.empty()) {
        fputs(USAGE, stderr);
        return false;
    }
    uint16_t v[3];
    if (!parse_version(version.c_str(), v)) return false;
    // Built after the loop because the entries depend on options that may come in any order.
    recipe.info = {info_format(), info_fw_version(v[0], v[1], v[2]), info_device_id(uint16_t(device_id)),
                 info_psid(recipe.psid)};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    HcaImageRecipe recipe;
    std::string output;
    if (!parse_args(argc, argv, recipe, output)) return 1;
    const HcaImage image = build_hca_image(recipe);
    FILE* out = fopen(output.c_str(), "wb");
    // The comma expression prints the message and then returns 1 as the exit status.
    if (!out) return fail(strerror(errno), output.c_str()), 1;
    const bool written = fwrite(image.bytes.data(), 1, image.bytes.size(), out) == image.bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts as
    // well, because buffered bytes may reach the disk only then and a full disk would show up
    // here.
    if (fclose(out) != 0 || !written) return fail("write error", output.c_str()), 1;
    printf("%s: failsafe image of %zu bytes, sector size 0x%x\n", output.c_str(), image.bytes.size(), recipe.sector_size);
    return 0;
}
