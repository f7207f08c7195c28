// The operations behind eeburn's commands: the failsafe burn, the raw block
// burn, verification, query and the dumps into text image files. Each returns
// success or failure and leaves the reason in the burner; progress lines and
// tables go to the output the front end gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/last_error.h"
#include "eeburn/device/eeprom.h"
#include "eeburn/image/eeprom_image.h"
#include "eeburn/image/eeprom_image_file.h"

// Field values the user gave, by field id.
namespace eeburn {

using UserFields = std::map<uint32_t, std::vector<uint8_t>>;

// What query found, for its text and JSON forms.
struct SwitchQuery {
    bool found = false;      // a valid copy was chosen; its fields follow
    bool secondary = false;  // the copy used is the secondary one
    uint8_t i2cAddress = 0;  // the EEPROM that copy begins in
    std::vector<std::pair<uint32_t, std::string>> fields;  // id and text, in query order, up to a failure
};

// One copy as the verify command scanned it.
struct CopyCheck {
    bool scanned = false;
    uint8_t i2cAddress = 0;
    bool ok = false;
    std::string error;  // why the scan failed
    std::vector<ScanRow> rows;
};

// Both copies of the verify command; the secondary decides its result.
struct SwitchVerify {
    CopyCheck primary, secondary;
};

class SwitchBurner : public LastError {
public:
    explicit SwitchBurner(bool yes = false, FILE* out = stdout, FILE* in = stdin) : yes_(yes), out_(out), in_(in) {}

    // The burn command: checks the copies on the device, carries the board's
    // fields over into the file's image and writes the copy that is not relied
    // on first.
    bool burn(Eeprom& device, EepromImageFile& file, const UserFields& fields, bool failsafe);
    // Writes one copy at a linear base and verifies it; its PLL word goes last.
    bool burnCopy(Eeprom& device, EepromImage& image, uint32_t base);
    // Reads the sections back and compares, at base + linear address or at
    // their own EEPROM positions.
    bool verifyImage(EepromBase& device, const std::vector<EepromSection>& sections, bool linear, uint32_t base,
                     const char* label);
    // The bb command's write pass: every block of the file as it is.
    bool burnBlock(Eeprom& device, EepromImageFile& file);
    // With a record, the copies' tables also land there.
    bool verifyCommand(EepromBase& device, uint8_t primary, uint8_t secondary, bool print,
                       SwitchVerify* record = nullptr);
    bool query(EepromBase& device, uint8_t primary, uint8_t secondary);
    // query's work without its output: which copy, and the fields' texts.
    bool queryRecord(EepromBase& device, uint8_t primary, uint8_t secondary, SwitchQuery& q);
    bool readImage(Eeprom& device, const char* path);
    bool readBlock(Eeprom& device, uint8_t i2cAddress, uint32_t offset, uint32_t size, const char* path);
    bool ask(const char* question, bool def);

private:
    // A check or read phase: one scan under its own progress line.
    bool scan_phase(Eeprom& device, const char* label, uint8_t a, EepromImage& image, bool upToJump);
    bool carry_fields(EepromImage& file_image, const EepromImage& eeprom_image, const UserFields& fields,
                      bool failsafe);

    bool yes_;
    FILE* out_;
    FILE* in_;
};

}  // namespace eeburn
