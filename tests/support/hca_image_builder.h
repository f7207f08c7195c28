// Builds small adapter flash images, failsafe or short, with every field
// settable, and tells where each part landed so that a test can corrupt one
// field at a time. The layout is written out here independently of the burner's
// own readers and of the image creator, so that they and this builder check each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A general section of the chain: header {type, length, reserved, next}, data, CRC.
struct HcaSection {
    uint32_t type = 0;
    std::vector<uint8_t> data;            // zero-padded to a multiple of 4
    std::optional<uint32_t> length_word;  // default: data words (data bytes for type 4, EMT Service)
    uint32_t reserved = 0;                // header word 2, covered by the CRC
};

// Section of a type with the given data words.
HcaSection hca_section(uint32_t type, const std::vector<uint32_t>& words);

// An Image Info entry: tag {type, payload length} and payload.
struct HcaInfoEntry {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

HcaInfoEntry info_format(uint32_t format = 1);
HcaInfoEntry info_fw_version(uint16_t major, uint16_t minor, uint16_t subminor);
HcaInfoEntry info_device_id(uint16_t device_id, bool revision_nonzero = false);
HcaInfoEntry info_psid(const std::string& psid);  // 16 bytes, plain order
HcaInfoEntry info_vsd(const std::string& vsd);    // 208 bytes, plain order

struct HcaImageRecipe {
    bool failsafe = true;
    // The new-generation form: one copy at 0 that begins with the four
    // signature words, its prolog after them. Has no failsafe area, so it
    // takes failsafe = false.
    bool new_generation = false;
    uint32_t sector_size = 0x10000;  // S
    uint32_t flash_size = 0x400000;  // recorded in the invariant boot code
    uint8_t chip_revision = 0xA0;
    uint8_t is_version = 1;  // invariant sector revision

    // In the order node, port 1, port 2, system image; the GUID section holds exactly these.
    std::vector<uint64_t> guids = {0x0002C90100000100, 0x0002C90100000101, 0x0002C90100000102,
                                   0x0002C90100000103};
    // MAC addresses after the GUIDs in the GUID section (new-generation images).
    std::vector<uint64_t> macs;
    // Pointer sector texts (failsafe only), stored in the grouped byte order.
    std::string vsd = "Example board VSD";
    std::string psid = "VT_0000000001";
    uint32_t boot0_load = 0x400;

    bool with_info = true;
    std::vector<HcaInfoEntry> info = {info_format(), info_fw_version(1, 2, 3), info_device_id(23108),
                                      info_psid("VT_0000000001")};
    bool info_end_tag = true;

    uint32_t boot2_words = 8;             // N of the first boot stage
    std::optional<uint32_t> boot3_words;  // a second boot stage right after it
    // Sections before the GUID section, and after the Image Info section.
    std::vector<HcaSection> before_guids = {hca_section(2, {0x000F0000, 0x00000001, 0xFFFFFFFF})};
    std::vector<HcaSection> after_info = {hca_section(1, {0x11110000, 0x22220000, 0x33330000, 0x44440000}),
                                          hca_section(2, {0x000F1000, 0x00000002, 0xFFFFFFFF}),
                                          hca_section(3, {0x00001000, 0x00002000})};
    uint32_t chain_end = 0xFF000000;  // the last section's next offset (0 ends the chain too)
};

// Where one section landed (absolute byte addresses).
struct HcaPlaced {
    bool boot = false;  // a BOOT2 stage rather than a general section
    uint32_t type = 0;  // general sections only
    uint32_t at = 0;
    uint32_t size = 0;  // header, data and CRC word
    uint32_t data_at() const { return at + (boot ? 8 : 16); }
    uint32_t crc_at() const { return at + size - 4; }
    uint32_t end() const { return at + size; }
};

// One firmware image copy.
struct HcaPlacedImage {
    uint32_t ps_address = 0;  // its pointer sector (failsafe only)
    uint32_t start = 0;
    uint32_t size = 0;  // image size as the pointer sector gives it
    std::vector<HcaPlaced> sections;  // in chain order, BOOT2 first
    // The first general section of the type; throws std::out_of_range when there is none.
    const HcaPlaced& find(uint32_t type) const;
    uint32_t end() const { return sections.back().end(); }
};

struct HcaImage {
    std::vector<uint8_t> bytes;
    uint32_t sector_size = 0;
    HcaPlaced invariant_boot;            // failsafe only
    std::vector<HcaPlacedImage> images;  // primary and secondary, or the one short image at 0

    uint32_t word(uint32_t at) const;
    void set_word(uint32_t at, uint32_t value);
    // Recomputes a section's CRC after a change to it, so that only the field changed is wrong.
    void reseal(const HcaPlaced& section);
    void reseal_pointer_sector(uint32_t at);
};

HcaImage build_hca_image(const HcaImageRecipe& recipe = {});
