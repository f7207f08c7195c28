// eeburn's model of one switch image copy: its sections as read from an EEPROM
// device, the EEPROM table of its boot section, and its special fields; with
// the scan that reads it, the special fields' text forms and their replacement.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/last_error.h"
#include "swimage/address_convertor.h"
#include "eeburn/device/eeprom_base.h"

namespace eeburn {

struct EepromSection {
    std::string name;  // from an image file; empty for a scanned section
    uint8_t i2cAddress = 0;
    uint32_t offset = 0;  // inside that EEPROM
    uint32_t linear = 0;
    uint8_t type = 0;
    std::vector<uint8_t> bytes;  // the whole section, header and CRC word included
};

struct SpecialField {
    uint32_t id = 0;
    uint32_t linear = 0;  // of its first byte
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
};

struct EepromImage {
    std::vector<EepromSection> sections;
    swimage::AddressConvertor convertor;  // from the boot section's EEPROM table
    std::map<uint32_t, SpecialField> fields;

    EepromImage() = default;
    // Devices point at the convertor: an image stays where it was made.
    EepromImage(const EepromImage&) = delete;
    EepromImage& operator=(const EepromImage&) = delete;
    void clear();
};

// One row of a scan's table.
struct ScanRow {
    uint8_t i2cAddress = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string type;
    std::string status;  // "OK" or the failure's text
};

// Reads the copy that begins at offset 0 of the EEPROM at i2cAddress into
// image and gives the device the image's convertor. With print (non-null) a
// table row per section goes there. Stops after LAST, or with upToJump already
// after the first JUMP. A failure keeps the sections read before it. With
// rows, the table's rows also land there.
bool scan(EepromBase& device, uint8_t i2cAddress, EepromImage& image, FILE* print, bool upToJump, LastError& err,
          std::vector<ScanRow>* rows = nullptr);

// Fills the image's fields from its first SPECIAL section and its PSID section.
bool getSpecialFields(EepromImage& image, LastError& err);
// The text form of a field, and a field's bytes from its text form.
bool fieldToText(const std::vector<uint8_t>& bytes, uint32_t id, std::string& text, LastError& err);
bool textToField(const std::string& text, uint32_t id, std::vector<uint8_t>& bytes, LastError& err);
// Writes a field's new bytes into the section that holds it; the CRC is left to updateSpecialCrc.
bool replaceField(EepromImage& image, uint32_t id, const std::vector<uint8_t>& bytes, LastError& err);
bool updateSpecialCrc(EepromImage& image, LastError& err);

// A field's name for messages ("field id N" for the ids without one).
std::string field_label(uint32_t id);
// The type name of a section as rows and dumps show it.
std::string section_type_text(uint32_t type);

// Writes the sections as text image blocks: each section as it lies, or with
// convert its pieces in the image's EEPROM table. A section whose range the
// table cannot hold gets no block.
void dumpImage(FILE* file, const EepromImage& image, bool convert);

}  // namespace eeburn
