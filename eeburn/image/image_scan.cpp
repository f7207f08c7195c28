/*
 * Reads an image copy out of an EEPROM section by section, verifies each checksum and collects the
 * sections in an EepromImage. The PLL area and the boot section are read by device address; the
 * boot section holds the EEPROM table that sets up image.convertor, and the chained sections after
 * it are read by linear address through that table. This order is therefore fixed. Section results
 * go out as rows, printed, recorded or both, and a failed read or checksum ends the scan with the
 * same text in its row and in err.
 */
#include <cstring>

#include "common/be_words.h"
#include "eeburn/image/eeprom_image.h"
#include "swimage/switch_layout.h"
#include "eeburn/image/image_messages.h"

namespace eeburn {

using namespace swimage;

namespace {

// Where a scan's table goes: printed rows, and the same rows for a record.
struct ScanOut {
    // Either pointer may be null, which turns that output off.
    FILE* print;
    std::vector<ScanRow>* rows;
};

// The type is turned into text for both outputs, so a recorded row shows the same name as the
// printed one.
void print_row(const ScanOut& o, uint8_t a, uint32_t offset, uint32_t size, uint32_t type, const char* status) {
    if (o.print)
        fprintf(o.print, eeburn_image_msg::SCAN_ROW_FORMAT, a, offset, size, section_type_text(type).c_str(), status);
    if (o.rows) o.rows->push_back({a, offset, size, section_type_text(type), status});
}

// Records a failure on the section's row and in err.
bool row_failed(const ScanOut& o, uint8_t a, uint32_t offset, uint32_t size, uint32_t type, LastError& err,
                const std::string& text) {
    err.fail_text(text);
    print_row(o, a, offset, size, type, text.c_str());
    return false;
}

// Leaves text untouched when the CRCs agree; on a mismatch it holds the message for row_failed.
bool crc_ok(const std::vector<uint8_t>& bytes, std::string& text) {
    const uint16_t stored = stored_crc(bytes.data(), bytes.size());
    const uint16_t computed = section_crc(bytes.data(), bytes.size());
    if (stored == computed) return true;
    text = format_text(eeburn_image_msg::BAD_CRC, stored, computed);
    return false;
}

}  // namespace

// Never empty-handed for an unknown type: the number itself goes into the text.
std::string section_type_text(uint32_t type) {
    const char* name = section_type_name(type);
    return name ? name : format_text(eeburn_image_msg::UNKNOWN_TYPE_NAME, type);
}

void EepromImage::clear() {
    sections.clear();
    convertor.clear();
    fields.clear();
}

// The image must come in without sections, because the base is later added to all it holds. After
// a failure it keeps the sections verified so far, so the return value decides whether it is
// complete. The device is given a pointer to image.convertor, which ties its later linear reads to
// this image.
bool scan(EepromBase& device, uint8_t a, EepromImage& image, FILE* print, bool upToJump, LastError& err,
          std::vector<ScanRow>* rows) {
    const ScanOut out{print, rows};
    if (print) fprintf(print, eeburn_image_msg::SCAN_HEADER_FORMAT, "DEV", "OFFSET", "SIZE", "TYPE", "STATUS");

    // The linear address counts from the start of the copy for now; the copy's base is added once
    // the table is known.
    EepromSection pll{"", a, 0, 0, SECT_PLL, {}};
    if (!device.read(a, 0, PLL_AREA_SIZE, pll.bytes))
        return row_failed(out, a, 0, PLL_AREA_SIZE, SECT_PLL, err, device.err_text());
    const uint8_t sum = pll_sum(pll.bytes.data());
    if (sum != PLL_SUM)
        return row_failed(out, a, 0, PLL_AREA_SIZE, SECT_PLL, err,
                          format_text(eeburn_image_msg::BAD_PLL, PLL_SUM, sum));
    print_row(out, a, 0, PLL_AREA_SIZE, SECT_PLL, eeburn_image_msg::SCAN_STATUS_OK);
    image.sections.push_back(std::move(pll));

    EepromSection boot{"", a, BOOT_OFFSET, BOOT_OFFSET, SECT_BOOT, {}};
    std::vector<uint8_t> count;
    // The count word is read on its own first, because the length of the boot section depends on
    // it.
    const uint32_t count_at = BOOT_OFFSET + BOOT_COUNT_OFFSET;
    if (!device.read(a, count_at, 4, count))
        return row_failed(out, a, BOOT_OFFSET, 0, SECT_BOOT, err, device.err_text());
    const uint32_t words = get_be32(count.data());
    const uint32_t boot_size = boot_section_size(words);
    // Tested before the section is read, so a corrupt count does not turn into a huge read.
    // boot_size serves only the failure row until then.
    if (!boot_words_ok(words))
        return row_failed(out, a, BOOT_OFFSET, boot_size, SECT_BOOT, err,
                          format_text(eeburn_image_msg::BOOT_TOO_BIG, a, count_at, uint32_t(4 * words)));
    // The EEPROM table is the first 8 boot words; a shorter boot section has none.
    if (words < uint32_t(TABLE_ENTRIES))
        return row_failed(out, a, BOOT_OFFSET, boot_size, SECT_BOOT, err,
                          format_text(eeburn_image_msg::BOOT_TOO_SMALL, a, count_at, uint32_t(4 * words)));
    if (!device.read(a, BOOT_OFFSET, boot_size, boot.bytes))
        return row_failed(out, a, BOOT_OFFSET, boot_size, SECT_BOOT, err, device.err_text());
    std::string bad;
    if (!crc_ok(boot.bytes, bad)) return row_failed(out, a, BOOT_OFFSET, boot_size, SECT_BOOT, err, bad);
    print_row(out, a, BOOT_OFFSET, boot_size, SECT_BOOT, eeburn_image_msg::SCAN_STATUS_OK);

    // The CRC has been checked by now, so the table is not taken from damaged bytes.
    if (!image.convertor.initFromBytes(boot.bytes.data() + BOOT_TABLE_OFFSET))
        return err.fail(eeburn_image_msg::CONVERTOR_INIT_FAILED);
    image.sections.push_back(std::move(boot));
    // Has to come before the readLinear calls below, which need the table to find the EEPROM
    // behind a linear address.
    device.setConvertor(&image.convertor);

    // Linear addresses count from the table's start; the copy starts where its EEPROM does.
    const uint32_t base = image.convertor.toLinear(0, a);
    if (base == AddressConvertor::NO_ADDRESS) return err.fail(eeburn_image_msg::NOT_IN_TABLE, a);
    // If the copy starts in the table's second EEPROM and the first has 0x10000 bytes, base is
    // 0x10000: the PLL section moves from 0 to 0x10000 and boot from BOOT_OFFSET to 0x10000 +
    // BOOT_OFFSET.
    for (EepromSection& s : image.sections) s.linear += base;
    uint32_t length = PLL_AREA_SIZE + boot_size;

    while (length < SCAN_LIMIT) {
        const uint32_t addr = base + length;
        // Device address of the section's first byte, for its row and its record; the section may
        // run on into the next EEPROM.
        const EepromSegment at = image.convertor.toDevice(addr);
        std::vector<uint8_t> header;
        // The second word of a section carries its type and length, so these four bytes are enough
        // to learn how much to read.
        if (!device.readLinear(addr + 4, 4, header))
            return row_failed(out, at.i2cAddress, at.offset, 0, SECT_UNKNOWN, err, device.err_text());
        const uint32_t word = get_be32(header.data());
        const uint32_t type = header_type(word);
        const uint32_t size = chained_section_size(header_length(word));
        EepromSection s{"", at.i2cAddress, at.offset, addr, uint8_t(type), {}};
        // Reads the section again from its first byte, header included, as crc_ok works on the
        // whole section.
        if (!device.readLinear(addr, size, s.bytes))
            return row_failed(out, at.i2cAddress, at.offset, size, type, err, device.err_text());
        if (!crc_ok(s.bytes, bad)) return row_failed(out, at.i2cAddress, at.offset, size, type, err, bad);
        print_row(out, at.i2cAddress, at.offset, size, type, eeburn_image_msg::SCAN_STATUS_OK);
        image.sections.push_back(std::move(s));
        // Sections lie back to back, so the size of this one gives the start of the next. length
        // counts from the copy's start, not from linear address 0.
        length += size;
        // LAST ends the image in either mode: an image without main code has no JUMP.
        if (type == SECT_LAST || (upToJump && type == SECT_JUMP)) break;
    }
    return true;
}

}  // namespace eeburn
