/*
 * Builds a switch firmware image from a recipe, and spreads it over EEPROMs or prints it as text.
 * build_switch_image appends the sections in a fixed order to one byte vector and records where
 * each one lies, so those offsets index straight into bytes. Resealing and printing work from that
 * record. Both output forms fill the EEPROMs in table order, and a second copy starts at the
 * middle of the table.
 */
#include "tests/support/switch_image_builder.h"

#include <cstdio>
#include <stdexcept>

#include "common/be_words.h"
#include "common/crc16.h"

namespace {

void put(std::vector<uint8_t>& out, uint32_t word) { append_be32(out, word); }

// Pads the text with zero bytes, or cuts it, to exactly size bytes. size must be a multiple of 4,
// since each step reads a whole word: "AB" at size 16 gives 0x41420000 and three zero words.
void put_text(std::vector<uint32_t>& words, const std::string& text, size_t size) {
    std::string padded = text;
    padded.resize(size, '\0');
    for (size_t i = 0; i < size; i += 4)
        words.push_back(get_be32(reinterpret_cast<const uint8_t*>(padded.data() + i)));
}

void put_guid(std::vector<uint32_t>& words, uint64_t guid) {
    words.push_back(uint32_t(guid >> 32));
    words.push_back(uint32_t(guid));
}

uint16_t crc_of(const std::vector<uint8_t>& bytes, uint32_t from, uint32_t to) {
    return Crc16::of_bytes(bytes.data() + from, to - from);
}

// Writes the geo word, a word with the type in its top byte and the length below, the payload, and
// a CRC over all of these. The length defaults to the payload words plus one, so type 5 with one
// payload word gets 0x05000002 and takes 16 bytes. A length given in the recipe is written as it
// is and may disagree with the payload; the recorded size still follows the bytes really written.
void add_chained(SwitchImage& image, const SwitchSection& s) {
    std::vector<uint8_t>& b = image.bytes;
    const uint32_t at = uint32_t(b.size());
    put(b, s.geo);
    put(b, (uint32_t(s.type) << 24) | (s.length ? *s.length : uint32_t(s.payload.size()) + 1));
    for (uint32_t w : s.payload) put(b, w);
    put(b, crc_of(b, at, uint32_t(b.size())));
    image.sections.push_back({s.name, s.type, at, uint32_t(b.size()) - at});
}

}  // namespace

// Returns the first match when several sections share a type. The reference points into sections
// and lasts only until that vector changes.
const SwitchPlaced& SwitchImage::find(uint8_t type) const {
    for (const SwitchPlaced& s : sections)
        if (s.type == type) return s;
    throw std::out_of_range("no section of that type");
}

uint32_t SwitchImage::word(uint32_t at) const { return get_be32(bytes.data() + at); }
void SwitchImage::set_word(uint32_t at, uint32_t value) { put_be32(bytes.data() + at, value); }

// Needed after set_word on a section's contents, because set_word leaves the old CRC standing.
void SwitchImage::reseal(const SwitchPlaced& s) { set_word(s.crc_at(), crc_of(bytes, s.at, s.crc_at())); }

// The first half of the table belongs to the first copy: four EEPROMs of 0x8000 bytes give
// 0x10000. With an odd count the middle one falls to the second copy.
uint32_t SwitchImage::second_copy_base() const {
    uint32_t base = 0;
    for (size_t i = 0; i < eeproms.size() / 2; ++i) base += eeproms[i].size;
    return base;
}

std::vector<std::vector<uint8_t>> SwitchImage::eeprom_bytes(bool both_copies) const {
    std::vector<std::vector<uint8_t>> out;
    for (const SwitchEeprom& e : eeproms) out.emplace_back(e.size, 0xFF);
    auto lay = [&](uint32_t base) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            uint32_t at = base + uint32_t(i);
            for (size_t e = 0; e < eeproms.size(); ++e) {
                // at shrinks by each EEPROM's size until it falls inside one. With two of 0x100
                // bytes, position 0x120 becomes offset 0x20 of the second; positions past the last
                // EEPROM are dropped.
                if (at < eeproms[e].size) {
                    out[e][at] = bytes[i];
                    break;
                }
                at -= eeproms[e].size;
            }
        }
    };
    lay(0);
    if (both_copies) lay(second_copy_base());
    return out;
}

SwitchImage build_switch_image(const SwitchImageRecipe& r) {
    SwitchImage image;
    image.eeproms = r.eeproms;
    std::vector<uint8_t>& b = image.bytes;

    // PLL area: 16 bytes of words, 24 zero bytes; no CRC.
    for (uint32_t w : r.pll) put(b, w);
    if (r.fix_pll_checksum) {
        unsigned sum = 0;
        for (int i = 0; i < 15; ++i) sum += b[i];
        // Makes the 16 bytes add up to 0xAB modulo 256. If the first 15 sum to 0x1C0, the last
        // becomes 0xEB, and the total 0x2AB ends in AB.
        b[15] = uint8_t(0xAB - sum);
    }
    b.resize(40, 0);
    // The types 200 here and 201 for BOOT stand only in this record, so that find can return these
    // sections; neither is written into their bytes.
    image.sections.push_back({"PLL", 200, 0, 40});

    // BOOT: load address, N, N words (the EEPROM table first), entry, CRC.
    const uint32_t boot_at = uint32_t(b.size());
    put(b, r.boot_load);
    put(b, r.boot_words);
    for (uint32_t i = 0; i < r.boot_words; ++i) {
        uint32_t w = 0xB0070000 + i;
        // Address in the top byte, size below it: 0x50 and 0x8000 give 0x50008000. Unused slots
        // among the eight are zero, and words after them count up so that each differs.
        if (i < 8) w = i < r.eeproms.size() ? (r.eeproms[i].i2c_address << 24) | r.eeproms[i].size : 0;
        put(b, w);
    }
    put(b, r.boot_entry);
    put(b, crc_of(b, boot_at, uint32_t(b.size())));
    image.sections.push_back({"BOOT", 201, boot_at, uint32_t(b.size()) - boot_at});

    if (r.with_special) {
        // Each field is a tag word followed by its value. An absent one leaves out its tag too, so
        // later fields move up; with none at all the section is still written, with an empty
        // payload.
        std::vector<uint32_t> fields;
        if (r.system_image_guid) {
            fields.push_back(1);
            put_guid(fields, *r.system_image_guid);
        }
        if (r.node_description) {
            fields.push_back(2);
            put_text(fields, *r.node_description, 64);
        }
        if (r.node_guid) {
            fields.push_back(5);
            put_guid(fields, *r.node_guid);
        }
        if (r.board_serial_number) {
            fields.push_back(6);
            put_text(fields, *r.board_serial_number, 64);
        }
        char name[40];
        snprintf(name, sizeof name, "SPECIAL-GEO:0x%08x", r.special_geo);
        add_chained(image, {name, r.special_geo, 98, fields, {}});
    }
    if (r.psid) {
        std::vector<uint32_t> payload = {0x0003FF0C};
        put_text(payload, *r.psid, 16);
        add_chained(image, {"CRSPACE-NBI-1-GEO:0x00000000", 0, 2, payload, {}});
    }
    for (const SwitchSection& s : r.cr_sections) add_chained(image, s);
    if (!r.main_code.empty()) {
        add_chained(image, {"JUMP", 0xFFFFFFFF, 5, {r.main_entry}, {}});
        // The code is preceded by its load address relative to 0x1FFE0000, so a main_load of
        // 0x20000000 is stored as 0x00020000.
        std::vector<uint32_t> code = {r.main_load - 0x1FFE0000};
        code.insert(code.end(), r.main_code.begin(), r.main_code.end());
        add_chained(image, {"MAIN", 0xFFFFFFFF, 97, code, {}});
    }
    // With no payload this is three words, the second of them 0x63000001.
    if (r.with_last) add_chained(image, {"LAST", 0xFFFFFFFF, 99, {}, {}});
    return image;
}

std::string switch_image_text(const SwitchImage& image, bool failsafe) {
    std::string out = "\n";
    char line[80];
    const size_t n = image.eeproms.size();
    if (failsafe) {
        snprintf(line, sizeof line, "IMAGE 0 00000000 %02x\nIMAGE 1 00000000 %02x\n\n", image.eeproms[0].i2c_address,
                 image.eeproms[n / 2].i2c_address);
        out += line;
    }
    // A failsafe text lists all sections twice, the second time starting at the EEPROM in the
    // middle of the table.
    const std::vector<size_t> firsts = failsafe ? std::vector<size_t>{0, n / 2} : std::vector<size_t>{0};
    for (size_t first : firsts) {
        size_t e = first;
        uint32_t offset = 0;
        for (const SwitchPlaced& s : image.sections) {
            uint32_t i = s.at;
            // A section that crosses the end of an EEPROM is printed in pieces, each with its own
            // START and END under the same name. With 0x100-byte EEPROMs, 0x30 bytes starting at
            // offset 0xF0 become 0x10 bytes there and 0x20 at offset 0 of the next.
            while (i < s.at + s.size) {
                if (offset >= image.eeproms[e].size && e + 1 < image.eeproms.size()) {
                    ++e;
                    offset = 0;
                }
                // Sections longer than the table (a mutated recipe) go on in the last EEPROM, past
                // its size, for the reader to refuse.
                uint32_t take = s.at + s.size - i;
                if (e + 1 < image.eeproms.size() && image.eeproms[e].size > offset)
                    take = std::min(take, image.eeproms[e].size - offset);
                snprintf(line, sizeof line, "START %s %08x %02x\n", s.name.c_str(), offset, image.eeproms[e].i2c_address);
                out += line;
                for (uint32_t k = 0; k < take; ++k) {
                    snprintf(line, sizeof line, " %02x", image.bytes[i + k]);
                    out += line;
                    if (k % 4 == 3) out += "\n";
                }
                if (take % 4) out += "\n";
                out += "END " + s.name + "\n\n";
                i += take;
                offset += take;
            }
        }
    }
    return out;
}
