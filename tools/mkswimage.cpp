// mkswimage: writes a small burnable failsafe switch image as a text image
// file, so that the switch burner can be tried end to end on a simulated switch.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/numbers.h"
#include "tools/switch_image_builder.h"

namespace {

const char* const USAGE =
    "Usage: mkswimage [options] OUTPUT.img\n"
    "Writes a failsafe switch EEPROM image (two copies over four EEPROMs) as a text image.\n"
    "\n"
    "Options:\n"
    "  --eeproms ADDR:SIZE,...  the EEPROM table, an even number of entries\n"
    "                           (default 50:8000,51:8000,52:8000,53:8000, hexadecimal)\n"
    "  --guid GUID              node GUID (hex); the system image GUID is GUID+3\n"
    "  --ndesc TEXT             node description, at most 64 characters\n"
    "  --bsn TEXT               board serial number, at most 64 characters\n"
    "  --psid TEXT              parameter set id, at most 16 characters\n"
    "  --code WORD              first word of the main code (hex), to tell builds apart\n";

// Prints the complaint, then the whole usage text, and returns 1, so that main can pass the result
// straight on as its exit status.
int usage_error(const char* what, const char* value) {
    fprintf(stderr, "mkswimage: %s: %s\n%s", what, value, USAGE);
    return 1;
}

// Reads hexadecimal ADDR:SIZE pairs: "50:8000,51:8000" gives {0x50, 0x8000} and {0x51, 0x8000}.
// When it returns false, out may still hold the entries read before the bad one.
bool parse_eeproms(const std::string& text, std::vector<SwitchEeprom>& out) {
    out.clear();
    size_t at = 0;
    // The test includes at == text.size(), so an empty text or a trailing comma yields one empty
    // item, which has no colon and is refused. After the last item, at is size + 1 and the loop
    // ends.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const size_t colon = item.find(':');
        uint32_t address, size;
        if (colon == std::string::npos || parse_hex_u32(item.substr(0, colon).c_str(), address) != NumStatus::OK ||
            parse_hex_u32(item.substr(colon + 1).c_str(), size) != NumStatus::OK || address > 0x7F || size == 0 ||
            size > 0xFFFFFF)
            return false;
        out.push_back({address, size});
        at = comma + 1;
    }
    // The table is split between two copies of the image, hence the even count.
    return !out.empty() && out.size() % 2 == 0 && out.size() <= 8;
}

}  // namespace

int main(int argc, char** argv) {
    SwitchImageRecipe recipe;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            fputs(USAGE, stdout);
            return 0;
        }
        // rfind with position 0 can match only at the start, so this asks whether arg begins with
        // "--". Anything else, even "-x", is taken as the output name.
        if (arg.rfind("--", 0) != 0) {
            if (!output.empty()) return usage_error("more than one output", argv[i]);
            output = arg;
            continue;
        }
        if (i + 1 >= argc) return usage_error("missing value after", argv[i]);
        const std::string value = argv[++i];
        uint64_t number = 0;
        if (arg == "--eeproms") {
            if (!parse_eeproms(value, recipe.eeproms)) return usage_error("invalid EEPROM table", value.c_str());
        } else if (arg == "--guid") {
            if (parse_hex_u64(value.c_str(), number) != NumStatus::OK) return usage_error("invalid GUID", value.c_str());
            recipe.node_guid = number;
            // The sum is unsigned 64-bit: 0x10 gives 0x13, and the three highest GUIDs wrap round
            // to 0, 1 and 2.
            recipe.system_image_guid = number + 3;
        } else if (arg == "--ndesc" || arg == "--bsn") {
            if (value.size() > 64) return usage_error("longer than 64 characters", value.c_str());
            (arg == "--ndesc" ? recipe.node_description : recipe.board_serial_number) = value;
        } else if (arg == "--psid") {
            if (value.size() > 16) return usage_error("longer than 16 characters", value.c_str());
            recipe.psid = value;
        } else if (arg == "--code") {
            // Parsed as 64 bits so that a word that is too long is refused instead of being cut by
            // the cast below.
            if (parse_hex_u64(value.c_str(), number) != NumStatus::OK || number > 0xFFFFFFFF)
                return usage_error("invalid code word", value.c_str());
            recipe.main_code[0] = uint32_t(number);
        } else {
            return usage_error("unknown option", argv[i]);
        }
    }
    if (output.empty()) return usage_error("missing", "OUTPUT.img");
    const SwitchImage image = build_switch_image(recipe);
    // A first copy longer than this would run into the second. The check comes before fopen, which
    // would empty an existing output file.
    if (image.bytes.size() > image.second_copy_base()) return usage_error("image larger than half the EEPROMs", "");
    FILE* f = fopen(output.c_str(), "w");
    if (!f) return usage_error("cannot write", output.c_str());
    const std::string text = switch_image_text(image, true);
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that it runs even after a short write. Buffered data may reach the
    // disk only here, so its result counts as much as that of fwrite.
    if (fclose(f) != 0 || !ok) return usage_error("cannot write", output.c_str());
    return 0;
}
