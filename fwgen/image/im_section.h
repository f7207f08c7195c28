// The sections of an adapter flash image copy: each knows its byte encoding,
// its size and how it links to the next one; its CRC is computed over that
// encoding the way the burner checks it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/last_error.h"
#include "hcaimage/prolog_layout.h"

class ImSection : public LastError {
public:
    explicit ImSection(std::string section_name) : name(std::move(section_name)) {}
    virtual ~ImSection() = default;

    std::string name;
    std::vector<uint8_t> data;  // the payload
    uint32_t offset = 0;        // from the start of its image copy (or of the flash for the failsafe area)
    uint16_t crc = 0xFFFF;      // until compute_crc

    // Appends the section's bytes, CRC word included where the kind has one.
    virtual void serialize(std::vector<uint8_t>& out) const = 0;
    virtual uint32_t header_size() const = 0;
    virtual uint32_t total_size() const { return header_size() + uint32_t(data.size()) + 4; }
    // Links the section to the one at next_offset. Kinds that are not part of
    // a chain ignore it; a kind that must never be linked fails.
    virtual bool SetNext(uint32_t next_offset);
    uint32_t get_offset() const { return offset; }
    void set_offset(uint32_t value) { offset = value; }

    // CRC over every word of the encoding but the last (the CRC word itself).
    void compute_crc();
    // The encoding alone, as the image holds it once the CRC is known.
    std::vector<uint8_t> bytes() const;
};

// A general section: header {type, length in words, address, next}, data, CRC.
class GpSect : public ImSection {
public:
    GpSect(std::string section_name, uint32_t section_type, uint32_t section_address = 0)
        : ImSection(std::move(section_name)), type(section_type), address(section_address) {}

    uint32_t type;
    uint32_t address;
    uint32_t next = 0;

    void serialize(std::vector<uint8_t>& out) const override;
    uint32_t header_size() const override { return 16; }
    bool SetNext(uint32_t next_offset) override {
        next = next_offset;
        return true;
    }
    // Data length in words, as the header stores it.
    uint32_t size() const { return uint32_t(data.size() / 4); }
    // Data = the words, big-endian.
    void set_words(const std::vector<uint32_t>& words);

    // Fills the section (type 5 expansion ROM, 8 user data, 9 configuration
    // file) from a file: the blocks of a text image (.img) or the raw bytes
    // (.bin, and any name for type 9, whose bytes are then compressed).
    bool CreateExpRom(const std::string& path, uint32_t section_type);
};

// An executable: load address, length in words, the code, its start address, CRC.
class ExeSect : public ImSection {
public:
    ExeSect(std::string section_name, uint32_t load, uint32_t start)
        : ImSection(std::move(section_name)), load_address(load), start_address(start) {}

    uint32_t load_address;
    uint32_t start_address;

    void serialize(std::vector<uint8_t>& out) const override;
    uint32_t header_size() const override { return 12; }
    bool SetNext(uint32_t) override { return true; }
    uint32_t size() const { return uint32_t(data.size() / 4); }
};

// The words at the start of an image copy (and of the invariant sector):
// PLL settings, revision, pointers, sizes. No data and no CRC of its own.
class PrologSect : public ImSection {
public:
    static constexpr int WORDS = 10;

    PrologSect(std::string section_name, bool new_generation)
        : ImSection(std::move(section_name)), new_gen(new_generation) {}

    bool new_gen;  // preceded by the four signature words
    uint32_t words[WORDS] = {};

    // The word at a byte offset of the layout (FW_ID_OFFSET, GUID_PTR_OFFSET, ...).
    uint32_t& at(uint32_t layout_offset) { return words[layout_offset / 4]; }

    void serialize(std::vector<uint8_t>& out) const override;
    uint32_t header_size() const override { return prolog_layout(new_gen).boot2(); }
    uint32_t total_size() const override { return header_size(); }
    bool SetNext(uint32_t) override { return true; }
};

// A pointer sector: where an image copy lies, its size, the VSD and PSID, CRC.
class PtrSect : public ImSection {
public:
    explicit PtrSect(std::string section_name) : ImSection(std::move(section_name)) {}

    uint32_t image_position = 0;
    uint32_t image_size = 0;
    std::string vsd;
    std::string psid;
    uint32_t boot0_load = 0;
    bool vsd_swap = true;  // store the VSD in groups of four reversed, as the PSID always is

    void serialize(std::vector<uint8_t>& out) const override;
    uint32_t header_size() const override;
    uint32_t total_size() const override;
};
