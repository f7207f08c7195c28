/*
 * Writes each section of an image to a file as named blocks, either where the section already lies
 * or split where the image's own convertor places its linear range.
 */
#include "eeburn/image/eeprom_image.h"
#include "eeburn/image/eeprom_image_file.h"

namespace eeburn {

void dumpImage(FILE* file, const EepromImage& image, bool convert) {
    for (const EepromSection& s : image.sections) {
        const std::string name = s.name.empty() ? section_type_text(s.type) : s.name;
        if (!convert) {
            write_img_block(file, name.c_str(), s.offset, s.i2cAddress, s.bytes.data(), s.bytes.size());
            continue;
        }
        // A section that runs from one EEPROM into the next comes back as several pieces, in the
        // order of its bytes; pos walks s.bytes along with them.
        const std::vector<swimage::EepromSegment> pieces = image.convertor.split(s.linear, uint32_t(s.bytes.size()));
        size_t pos = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Numbers are added for a split section alone: BOOT in two pieces becomes BOOT-0 and
            // BOOT-1, in one piece it stays BOOT.
            const std::string block = pieces.size() == 1 ? name : format_text("%s-%d", name.c_str(), int(i));
            write_img_block(file, block.c_str(), pieces[i].offset, pieces[i].i2cAddress, s.bytes.data() + pos,
                            pieces[i].size);
            pos += pieces[i].size;
        }
    }
}

}  // namespace eeburn
