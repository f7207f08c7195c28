// Builds small switch EEPROM images with every part settable, and writes them
// as text image files. The layout is spelt out here with literal numbers,
// independently of the burner's readers and of the shared layout library, so
// that a wrong shared constant shows up as a test failure. The example switch
// image generator uses it too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SwitchEeprom {
    uint32_t i2c_address;
    uint32_t size;  // bytes
};

// A chained section: GEO word, header word (type << 24 | L), payload, CRC word.
struct SwitchSection {
    std::string name;  // the block name in text image files
    uint32_t geo = 0xFFFFFFFF;
    uint8_t type = 0;
    std::vector<uint32_t> payload;
    std::optional<uint32_t> length;  // the header's L; default payload words + 1
};

struct SwitchImageRecipe {
    uint32_t pll[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444400};
    bool fix_pll_checksum = true;  // set the last PLL byte so that the 16 bytes add up to 0xAB
    std::vector<SwitchEeprom> eeproms = {{0x50, 0x8000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x53, 0x8000}};
    uint32_t boot_load = 0x20000000;
    uint32_t boot_words = 12;  // N, at least 8: the first 8 are the EEPROM table
    uint32_t boot_entry = 0x20000010;

    // The SPECIAL section's fields, in this order: 1, 2, 5, 6 (each only when set).
    std::optional<uint64_t> system_image_guid = 0x0002C90000000103;
    std::optional<std::string> node_description = std::string("Example switch");
    std::optional<uint64_t> node_guid = 0x0002C90000000100;
    std::optional<std::string> board_serial_number = std::string("VT12345R01010106-001");
    bool with_special = true;
    uint32_t special_geo = 0x00000000;

    // The NBI section that sets the PSID at CR-space 0x3FF0C; none when not set.
    std::optional<std::string> psid = std::string("VT_0000000001");

    std::vector<SwitchSection> cr_sections = {
        {"CRSPACE-IWI-GEO:0x00000000", 0, 1, {0x00010000, 0x00000001, 0x00010004, 0x00000002}, {}},
        {"CRSPACE-RMW-GEO:0x00000000", 0, 4, {0x00020000, 0xFFFF0000, 0x00001234}, {}},
    };
    // JUMP (to the entry address) and the main code, when main code words are given.
    std::vector<uint32_t> main_code = {0xA0A0A0A0, 0xB1B1B1B1, 0xC2C2C2C2, 0xD3D3D3D3};
    uint32_t main_load = 0x20010000;
    uint32_t main_entry = 0x20010004;
    bool with_last = true;
};

// Where a section of one copy lies, counted from the copy's start.
struct SwitchPlaced {
    std::string name;
    uint8_t type;
    uint32_t at;
    uint32_t size;
    uint32_t crc_at() const { return at + size - 4; }
};

struct SwitchImage {
    std::vector<uint8_t> bytes;  // one copy
    std::vector<SwitchPlaced> sections;
    std::vector<SwitchEeprom> eeproms;

    // The first section of a type; throws std::out_of_range when there is none.
    const SwitchPlaced& find(uint8_t type) const;
    uint32_t word(uint32_t at) const;
    void set_word(uint32_t at, uint32_t value);
    // Recomputes a section's CRC after a change, so that only the changed field is wrong.
    void reseal(const SwitchPlaced& section);
    // The linear address where the second copy begins: the sizes of the first half's EEPROMs.
    uint32_t second_copy_base() const;
    // The EEPROM bytes with the copy at linear base (the rest 0xFF), per EEPROM of the table.
    std::vector<std::vector<uint8_t>> eeprom_bytes(bool both_copies) const;
};

SwitchImage build_switch_image(const SwitchImageRecipe& recipe = {});

// The image as a text image file: blocks cut at section and EEPROM boundaries,
// once for a single copy, twice (from table entry 0 and n/2) for a failsafe one.
std::string switch_image_text(const SwitchImage& image, bool failsafe);
