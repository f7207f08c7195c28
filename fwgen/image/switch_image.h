// The switch EEPROM image: PLL area, boot section carrying the EEPROM table,
// special and CR-space sections per GEO id, the jump to and the code of the
// main executable, and LAST; with failsafe the copy must fit each half of
// the EEPROMs.
//
// Use: SwitchImage image(options, settings, out); image.init(db); [fill the parameters];
// image.apply_parameters(db, source); image.build(db, source); then write
// data(), names() and the records, copy by copy over eeprom_table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/crc16.h"
#include "fwgen/image/base_image.h"
#include "imgfile/img_records.h"

// The image bytes as they are built, with the CRC of the open section and the
// name of each section by the offset where it begins.
class ImageBuffer {
public:
    std::vector<uint8_t> data;
    std::map<uint32_t, std::string> names;

    // Names the bytes from the current end on.
    void name(const std::string& text) { names[uint32_t(data.size())] = text; }
    // Names a new section and restarts the CRC.
    void open(const std::string& text) {
        name(text);
        crc_.reset();
    }
    // Appends a word (big-endian) and feeds it to the CRC.
    void put(uint32_t word);
    // Overwrites the word at offset when it lies inside the data (CRC untouched);
    // otherwise pads with zeros up to offset (not fed to the CRC) and puts the word.
    void put_at(uint32_t offset, uint32_t word);
    // Appends the CRC of the words put since the section opened.
    void close_crc();
    void clear() {
        data.clear();
        names.clear();
        crc_.reset();
    }

private:
    Crc16 crc_;
};

struct SwitchImageOptions {
    bool failsafe = true;       // the run's failsafe setting (off with -nofs)
    bool eeprom_debug = false;  // trace the EEPROM table (FWGEN_EEPROM_DEBUG)
    bool exe_debug = false;     // trace the executables and their starts (FWGEN_EXE_DEBUG)
};

class SwitchImage : public BaseImage {
public:
    static constexpr int MAX_EEPROMS = 8;

    SwitchImage(SwitchImageOptions options, const RunSettings& settings, MessageSink& out)
        : BaseImage(false, settings, out), options_(options) {}

    // Checks the EEPROM and PLL parameters and declares the PSID as
    // CR-space words when the definitions lack it.
    bool init(ParamDb& params) override;
    // FWInfo.FW_VER_MAJOR, FW_VER_MINOR, FW_VER_SUBMINOR.
    bool fw_version(uint32_t& major, uint32_t& minor, uint32_t& subminor) override;
    // Lays out one image copy and checks that it fits. Call after apply_parameters.
    bool build(ParamDb& params, MultiFile& source) override;

    bool failsafe() const { return options_.failsafe; }
    // One image copy and its section names by offset.
    const std::vector<uint8_t>& data() const { return buffer_.data; }
    const std::map<uint32_t, std::string>& names() const { return buffer_.names; }

    uint32_t pll[4] = {};
    int eeprom_count = 0;
    std::array<uint32_t, MAX_EEPROMS> eeprom_table = {};  // I2C address << 24 | size in bytes
    std::string boot_name;
    uint32_t boot_start = 0;
    std::vector<std::pair<std::string, uint32_t>> executables;  // other sections and their start

    // Records for the text image header, per copy, as EEPROM positions.
    std::vector<ReplaceRecord> guid_records, sysguid_records, bsn_records;
    std::vector<CrcRecord> crc_records;

private:
    bool number_param(const char* name, const char* missing_fmt, int index, const char* what);
    bool read_pll();
    bool read_table();
    bool read_executables(const MultiFile& source);
    bool put_boot(const MultiFile& source);
    bool put_special(uint32_t geo, const SpecialArea& area);
    void put_crspace(uint32_t geo, const CrInitBlocks& blocks);
    // A section of the words as they are (the single-word and read-modify-write lists); none when empty.
    void put_list(const char* name_format, uint32_t geo, uint32_t type, const std::vector<uint32_t>& words);
    bool put_main(const MultiFile& source);
    bool check_size();
    ReplaceRecord place(uint32_t offset) const;
    uint32_t half_size(int from, int to) const;

    SwitchImageOptions options_;
    ImageBuffer buffer_;
};
