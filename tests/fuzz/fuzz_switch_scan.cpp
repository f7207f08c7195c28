// The switch burner's image scan on arbitrary EEPROM contents: the section
// chain, the boot section's EEPROM table, the special fields and their text
// forms. The input is laid linearly over four 32 KB EEPROMs (I2C addresses
// 0x50 to 0x53), erased (0xFF) past its end, as the scan reads a switch.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "eeburn/device/eeprom_base.h"
#include "eeburn/image/eeprom_image.h"

using namespace eeburn;

namespace {

constexpr uint32_t EEPROM_SIZE = 0x8000;
constexpr uint8_t FIRST_ADDRESS = 0x50;
constexpr int EEPROMS = 4;

class MemoryEeproms : public EepromBase {
public:
    MemoryEeproms(const uint8_t* data, size_t size) {
        for (int i = 0; i < EEPROMS; ++i) {
            std::vector<uint8_t>& bytes = parts_[uint8_t(FIRST_ADDRESS + i)];
            bytes.assign(EEPROM_SIZE, 0xFF);
            const size_t from = size_t(i) * EEPROM_SIZE;
            if (from < size) std::copy(data + from, data + std::min(size, from + EEPROM_SIZE), bytes.begin());
        }
    }
    bool read(uint8_t address, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) override {
        const auto it = parts_.find(address);
        if (it == parts_.end() || uint64_t(offset) + size > it->second.size()) return fail("no such bytes");
        out.insert(out.end(), it->second.begin() + offset, it->second.begin() + offset + size);
        return true;
    }

private:
    std::map<uint8_t, std::vector<uint8_t>> parts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "w");
    for (const bool up_to_jump : {false, true}) {
        MemoryEeproms eeproms(data, size);
        EepromImage image;
        LastError err;
        if (!scan(eeproms, FIRST_ADDRESS, image, sink, up_to_jump, err)) continue;
        if (!getSpecialFields(image, err)) continue;
        for (const auto& [id, field] : image.fields) {
            std::string text;
            std::vector<uint8_t> back;
            if (fieldToText(field.bytes, id, text, err)) textToField(text, id, back, err);
        }
        dumpImage(sink, image, true);
        dumpImage(sink, image, false);
    }
    return 0;
}
