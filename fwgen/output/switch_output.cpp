/*
 * Cuts an image copy into pieces that fit the EEPROMs of a table and writes them in one of three
 * forms. write_body() picks the form and, for a failsafe image, runs it twice, the second time
 * from the middle of the table. Each form walks an offset in the image together with an index into
 * the table, and asks entry_size() before it places bytes in an entry, so an image longer than the
 * table fails with the offset that has no place.
 */
#include "fwgen/output/switch_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/be_words.h"
#include "fwgen/output/output_messages.h"
#include "swimage/switch_layout.h"

// The header names the first EEPROM of each copy. With four entries from 0x50 to 0x53 these are
// 0x50 and 0x52.
void SwitchOutput::write_failsafe_header(ImgWriter& text) {
    text.switch_failsafe(uint8_t(swimage::entry_address(eeprom_table[0])),
                         uint8_t(swimage::entry_address(eeprom_table[eeprom_count / 2])));
}

bool SwitchOutput::write_body(ImgWriter* text, const std::string& path, ImageFormat format) {
    const int copies = failsafe ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
        const int first = c == 0 ? 0 : eeprom_count / 2;
        const bool ok = format == FORMAT_IMAGE    ? write_text_copy(*text, first)
                        : format == FORMAT_DWORDS ? write_word_list(*text, first)
                                                  : write_eeprom_files(path, first);
        if (!ok) return false;
    }
    return true;
}

// upper_bound finds the first section that starts after offset, and the one before it holds the
// byte: with starts at 0, 0x18 and 0x28, offset 0x20 gives the section at 0x18. An offset ahead of
// the first section gives an empty name, static so that the reference stays valid.
const std::string& SwitchOutput::name_at(uint32_t offset) const {
    static const std::string NONE;
    auto it = names.upper_bound(offset);
    return it == names.begin() ? NONE : std::prev(it)->second;
}

// An index past the array and an unused entry of 0 both count as the table's end. The bound is
// tested first so the array is not read outside it.
bool SwitchOutput::entry_size(int e, uint32_t image_offset, uint32_t& size) {
    size = e < int(eeprom_table.size()) ? swimage::entry_size(eeprom_table[e]) : 0;
    if (size == 0) return fail(fwgen_output_msg::PAST_EEPROMS, image_offset);
    return true;
}

bool SwitchOutput::write_text_copy(ImgWriter& text, int first) {
    int e = first;
    uint32_t o = 0;  // offset inside the current EEPROM
    for (uint32_t i = 0; i < data.size();) {
        uint32_t size;
        if (!entry_size(e, i, size)) return false;
        // A block runs to the next section start, the EEPROM's end or the image's end.
        uint32_t end = std::min<uint32_t>(uint32_t(data.size()), i + (size - o));
        // The search is strictly past i, so a section does not end at its own start and each block
        // has at least one byte, which keeps the loop moving.
        auto next = names.upper_bound(i);
        if (next != names.end() && next->first < end) end = next->first;
        text.block(name_at(i), o, swimage::entry_address(eeprom_table[e]), data.data() + i, end - i);
        o += end - i;
        i = end;
        if (o == size) {
            ++e;
            o = 0;
        }
    }
    return true;
}

// Lines collect in out and reach the file in one write at the end, so a table that ends too early
// leaves none of this copy's lines behind.
bool SwitchOutput::write_word_list(ImgWriter& text, int first) {
    std::string out;
    int e = first;
    uint32_t size;
    if (!entry_size(e, 0, size)) return false;
    uint8_t address = swimage::entry_address(eeprom_table[e]);
    std::string section = name_at(0);
    out += fwgen_output_msg::WL_MARK;
    out += format_text(fwgen_output_msg::WL_START, section.c_str(), address, 0, 0);
    uint32_t o = 0;
    for (uint32_t i = 0; i + 4 <= data.size(); i += 4) {
        auto starts = names.find(i);
        if (i != 0 && starts != names.end()) {
            out += format_text(fwgen_output_msg::WL_END, section.c_str());
            out += fwgen_output_msg::WL_MARK;
            section = starts->second;
            out += format_text(fwgen_output_msg::WL_START, section.c_str(), address, o, i);
        }
        out += format_text(fwgen_output_msg::WL_WORD, get_be32(data.data() + i), address, o, i);
        o += 4;
        if (o == size) {
            // The copy goes on in the next EEPROM of the table, if it goes on at all.
            ++e;
            // The next entry is needed only while bytes remain; an image that ends exactly here
            // must not fail for want of one.
            if (i + 4 < data.size() && !entry_size(e, i + 4, size)) return false;
            address = e < int(eeprom_table.size()) ? swimage::entry_address(eeprom_table[e]) : 0;
            o = 0;
            out += format_text(fwgen_output_msg::WL_END, section.c_str());
            out += fwgen_output_msg::WL_MARK;
            out += format_text(fwgen_output_msg::WL_START, section.c_str(), address, 0, i + 4);
        }
    }
    out += format_text(fwgen_output_msg::WL_END, section.c_str());
    out += fwgen_output_msg::WL_MARK;
    std::fwrite(out.data(), 1, out.size(), text.file());
    return true;
}

bool SwitchOutput::write_eeprom_files(const std::string& path, int first) {
    uint32_t i = 0;
    for (int e = first;; ++e) {
        // A copy that fills the whole table has no next file to open.
        if (i == data.size() && (e >= int(eeprom_table.size()) || eeprom_table[e] == 0)) return true;
        uint32_t size;
        if (!entry_size(e, i, size)) return false;
        const std::string name =
            format_text(fwgen_output_msg::EEPROM_FILE, path.c_str(), swimage::entry_address(eeprom_table[e]));
        FILE* f = open_binary(name);
        if (!f) return false;
        // For 0x30 bytes over entries of 0x20, the first file gets 0x20 and the second 0x10, and
        // the short one ends the copy.
        const uint32_t n = std::min<uint32_t>(size, uint32_t(data.size()) - i);
        std::fwrite(data.data() + i, 1, n, f);
        if (!close_binary(f)) return false;
        i += n;
        // Bytes that end exactly at an EEPROM's end still open the next one's file.
        if (i == data.size() && n < size) return true;
    }
}
