/*
 * Lays out one copy of the switch image as a run of big-endian words. init checks that the
 * parameters the layout needs exist and are numeric, and build reads them into the PLL words, the
 * EEPROM table and the executable list before any byte is written. The put functions then append
 * section after section to the shared buffer, whose running CRC restarts when a section opens and
 * is written when it closes. Positions noted for the replaceable fields are turned into EEPROM
 * addresses through the table, so the table must be filled before the special sections are placed.
 * The size check comes last, on the finished copy.
 */
#include "fwgen/image/switch_image.h"

#include "common/be_words.h"
#include "fwgen/image/image_messages.h"
#include "common/message_sink.h"
#include "fwgen/params/param_db.h"
#include "fwgen/source/multi_file.h"
#include "swimage/address_convertor.h"
#include "swimage/switch_layout.h"

namespace {

constexpr char BOOT_EXE[] = "boot";
constexpr char MAIN_EXE[] = "main";
// The bound itself is accepted for load and start addresses; only values below it are refused.
constexpr uint32_t LOWEST_ADDRESS = 0x20000000;

bool is_number(const Param& p) { return p.repr == ParamRepr::UNS || p.repr == ParamRepr::INT; }

std::string formatted(const char* fmt, uint32_t a) { return format_text(fmt, a); }
std::string formatted(const char* fmt, int k, uint32_t a) { return format_text(fmt, k, a); }

}  // namespace

void ImageBuffer::put(uint32_t word) {
    append_be32(data, word);
    crc_.add(word);
}

void ImageBuffer::put_at(uint32_t offset, uint32_t word) {
    // The sum is taken in 64 bits because a 32-bit one would wrap: offset 0xFFFFFFFE plus 4 would
    // come out as 2 and pass the test.
    if (uint64_t(offset) + 4 <= data.size()) {
        put_be32(data.data() + offset, word);
        return;
    }
    // After the four PLL words the data holds 16 bytes, so a call for offset 36 first grows it to
    // 36 with zeros and then appends the word at 36 to 39.
    if (data.size() < offset) data.resize(offset, 0);
    put(word);
}

// The CRC word goes straight to the data and not through put, which would feed the CRC to itself.
// The reset leaves a fresh state for the next section.
void ImageBuffer::close_crc() {
    crc_.finish();
    const uint32_t crc = crc_.get();
    append_be32(data, crc);
    crc_.reset();
}

// Finds a parameter and requires it to be numeric. The two kinds of message take their arguments
// in different orders: with what given, the format gets the index and then the text; with null,
// the name and then the index. A format passed here must match the form chosen.
bool SwitchImage::number_param(const char* name, const char* missing_fmt, int index, const char* what) {
    Param* p = params->find(name);
    if (!p) return what ? fail(missing_fmt, index, what) : fail(missing_fmt, name, index);
    return is_number(*p) || fail(fwgen_image_msg::NOT_INT_UNS, name);
}

bool SwitchImage::init(ParamDb& db) {
    params = &db;
    Param* amount = db.find("EEPROM.amount");
    if (!amount) return fail("%s", fwgen_image_msg::NO_AMOUNT);
    if (!is_number(*amount)) return fail(fwgen_image_msg::NOT_INT_UNS, "EEPROM.amount");
    uint32_t count = 0;
    if (!required_u32("EEPROM.amount", count)) return false;
    // No limit on the count is applied here. An amount of 10 with all its parameters defined
    // passes init and is refused later by read_table.
    for (uint32_t i = 1; i <= count; ++i) {  // ends at the first missing parameter
        const std::string address = format_text("EEPROM.eeprom%d_address", int(i));
        const std::string size = format_text("EEPROM.eeprom%d_size", int(i));
        if (!number_param(address.c_str(), fwgen_image_msg::NO_EEPROM_ADDRESS, int(i), nullptr) ||
            !number_param(size.c_str(), fwgen_image_msg::NO_EEPROM_SIZE, int(i), nullptr))
            return false;
    }
    static const char* const ORDINAL[] = {"first", "second", "third", "fourth"};
    for (int i = 1; i <= 4; ++i) {
        const std::string name = format_text("PLL.w%d", i);
        if (!number_param(name.c_str(), fwgen_image_msg::NO_PLL_WORD, i, ORDINAL[i - 1])) return false;
    }
    // Done in init so that the parameter already exists when values are assigned between init and
    // build.
    if (!db.find("PSID.PSID")) db.add_psid_param("PSID.PSID", "crspace", "0x3ff0c");
    return true;
}

bool SwitchImage::fw_version(uint32_t& major, uint32_t& minor, uint32_t& subminor) {
    static const char* const NAMES[] = {"FWInfo.FW_VER_MAJOR", "FWInfo.FW_VER_MINOR", "FWInfo.FW_VER_SUBMINOR"};
    return read_version(NAMES, major, minor, subminor);
}

bool SwitchImage::read_pll() {
    for (int i = 0; i < 4; ++i)
        if (!required_u32(format_text("PLL.w%d", i + 1).c_str(), pll[i])) return false;
    // The checksum is OR-ed into the low byte, so that byte must start as zero or the two values
    // would mix. For example, 0x44444400 becomes 0x44444447 with a checksum of 0x47. Each build
    // reads the words again, so an earlier checksum does not get in the way.
    if ((pll[3] & 0xFF) != 0) return fail("%s", fwgen_image_msg::PLL_LSB);
    pll[3] |= swimage::pll_checksum_byte(pll);
    return true;
}

bool SwitchImage::read_table() {
    // Entries beyond the amount stay zero, both in the table written into the boot section and in
    // the trace.
    eeprom_table.fill(0);
    uint32_t count = 0;
    if (!required_u32("EEPROM.amount", count)) return false;
    eeprom_count = int(count);
    // An amount of 0x80000000 or more turns negative in the conversion to int, hence the second
    // test. Both run before the loop, which would otherwise write outside the table.
    if (eeprom_count > MAX_EEPROMS || eeprom_count < 0)
        return fail(fwgen_image_msg::TOO_MANY_EEPROMS, eeprom_count, MAX_EEPROMS);
    // Required with or without failsafe. The failsafe code splits the table at half the amount, so
    // an odd one would leave halves with different numbers of EEPROMs.
    if (eeprom_count % 2 != 0) return fail(fwgen_image_msg::ODD_EEPROMS, eeprom_count);
    for (int i = 1; i <= eeprom_count; ++i) {
        uint32_t address = 0, kb = 0;
        if (!required_u32(format_text("EEPROM.eeprom%d_address", i).c_str(), address) ||
            !required_u32(format_text("EEPROM.eeprom%d_size", i).c_str(), kb))
            return false;
        // The size parameter is in Kbytes and the entry holds bytes: 32 at address 0x50 gives
        // 0x8000 and the entry 0x50008000.
        eeprom_table[i - 1] = swimage::table_entry(address, kb << 10);
    }
    if (options_.eeprom_debug) {
        out_.print(fwgen_image_msg::EEPROM_TRACE_AMOUNT, eeprom_count);
        for (int i = 0; i < MAX_EEPROMS; ++i) out_.print(fwgen_image_msg::EEPROM_TRACE_ENTRY, i + 1, eeprom_table[i]);
    }
    return true;
}

// Checks the start and load address of every binary section and sorts boot from the rest. Sections
// other than boot and main are checked and listed but get no bytes in the image. The start comes
// from the parameter Auto.<name>_start, not from the section.
bool SwitchImage::read_executables(const MultiFile& source) {
    boot_name.clear();
    executables.clear();
    for (const std::string& name : source.binary_names()) {
        const std::string p_name = "Auto." + name + "_start";
        Param* p = params->find(p_name);
        if (!p) return fail(fwgen_image_msg::NO_START_PARAM, p_name.c_str());
        if (p->repr == ParamRepr::ASCII) return fail(fwgen_image_msg::ASCII_START_PARAM, p_name.c_str());
        uint32_t start = 0;
        if (!required_u32(p_name.c_str(), start)) return false;
        if (start < LOWEST_ADDRESS) return fail(fwgen_image_msg::START_TOO_LOW, name.c_str(), start, LOWEST_ADDRESS);
        const uint32_t beg = source.find(name)->beg;
        if (beg < LOWEST_ADDRESS) return fail(fwgen_image_msg::LOAD_TOO_LOW, name.c_str(), beg, LOWEST_ADDRESS);
        if (name == BOOT_EXE) {
            boot_name = name;
            boot_start = start;
        } else {
            executables.emplace_back(name, start);
        }
    }
    // put_boot dereferences the boot section without a test and relies on this refusal.
    if (boot_name.empty()) return fail(fwgen_image_msg::NO_BOOT_EXE, BOOT_EXE);
    if (options_.exe_debug) {
        out_.print(fwgen_image_msg::EXE_TRACE, boot_name.c_str(), boot_start);
        for (const auto& [name, start] : executables) out_.print(fwgen_image_msg::EXE_TRACE, name.c_str(), start);
    }
    return true;
}

// The boot section has its own form, without a GEO id or section header: load address, length in
// words, the code, start address, CRC. The length counts the code only, so 40 bytes of code give
// 10.
bool SwitchImage::put_boot(const MultiFile& source) {
    const SourceSection& boot = *source.find(BOOT_EXE);
    if (boot.data.size() % 4 != 0) return fail(fwgen_image_msg::BOOT_NOT_ALIGNED, long(boot.data.size()));
    buffer_.open("BOOT");
    buffer_.put(boot.beg);
    buffer_.put(uint32_t(boot.data.size() / 4));
    // The EEPROM table replaces the first bytes of the boot code, one entry per word, so the
    // source has to keep that room free. The remaining words are copied unchanged.
    for (size_t i = 0; i < boot.data.size(); i += 4)
        buffer_.put(i < swimage::TABLE_SIZE ? eeprom_table[i / 4] : get_be32(&boot.data[i]));
    buffer_.put(boot_start);
    buffer_.close_crc();
    return true;
}

ReplaceRecord SwitchImage::place(uint32_t offset) const {
    // Past every EEPROM the record names no EEPROM (address 0) at offset 0.
    swimage::EepromSegment at{};
    if (!swimage::AddressConvertor::fromTable(eeprom_table.data(), MAX_EEPROMS).locate(offset, at)) return {};
    return {at.offset, at.i2cAddress};
}

uint32_t SwitchImage::half_size(int from, int to) const {
    uint64_t sum = 0;
    for (int i = from; i < to; ++i) sum += swimage::entry_size(eeprom_table[i]);
    return uint32_t(sum);
}

bool SwitchImage::put_special(uint32_t geo, const SpecialArea& area) {
    // The length in a section header counts the words after the header, CRC included. It starts at
    // 1 for the CRC, and each field adds its tag word and its data words.
    uint64_t length = 1;
    for (const auto& [tag, bytes] : area) {
        // The buffer is read a word at a time: a ragged end would be read past.
        if (bytes.size() % 4 != 0) return fail(fwgen_image_msg::SPECIAL_NOT_ALIGNED, geo, int(tag), long(bytes.size()));
        length += 1 + bytes.size() / 4;
    }
    // Checked before anything is written, since the header's length field could not hold a larger
    // count.
    if (length > swimage::header_length(0xFFFFFFFF))
        return fail(fwgen_image_msg::SPECIAL_TOO_LONG, geo, static_cast<unsigned long long>(length),
                    swimage::header_length(0xFFFFFFFF));
    const uint32_t first = uint32_t(buffer_.data.size());
    buffer_.open(format_text(fwgen_image_msg::SPECIAL_NAME, geo));
    buffer_.put(geo);
    buffer_.put(swimage::section_header_word(swimage::SECT_SPECIAL, uint32_t(length)));
    std::map<int32_t, uint32_t> field_at;
    for (const auto& [tag, bytes] : area) {
        buffer_.put(uint32_t(tag));
        // Remembers where the field's data begins, just after its tag word, because the records
        // point at the value itself.
        field_at[tag] = uint32_t(buffer_.data.size());
        // Field bytes are taken as little-endian words while put writes big-endian ones, so each
        // group of four is reversed in the image: 01 02 03 04 is stored as 04 03 02 01.
        for (size_t i = 0; i < bytes.size(); i += 4)
            buffer_.put(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                        uint32_t(bytes[i + 3]) << 24);
    }
    const uint32_t crc_at = uint32_t(buffer_.data.size());
    buffer_.close_crc();

    using namespace swimage;
    // Without one of these three fields there is nothing to replace, so neither field nor CRC
    // records are made.
    if (!field_at.count(FIELD_SYSTEM_IMAGE_GUID) && !field_at.count(FIELD_NODE_GUID) &&
        !field_at.count(FIELD_BOARD_SERIAL_NUMBER))
        return true;
    std::vector<uint32_t> bases = {0};
    // The second copy begins where the second half of the EEPROMs begins. With four of 32 Kbytes
    // that is offset 0x10000, the start of the third.
    if (options_.failsafe) bases.push_back(half_size(0, eeprom_count / 2));
    for (uint32_t base : bases) {
        // The three positions are the first word the CRC covers, the last word it covers and the
        // CRC itself.
        crc_records.push_back({place(base + first), place(base + crc_at - 4), place(base + crc_at)});
        if (field_at.count(FIELD_SYSTEM_IMAGE_GUID))
            sysguid_records.push_back(place(base + field_at[FIELD_SYSTEM_IMAGE_GUID]));
        if (field_at.count(FIELD_NODE_GUID)) guid_records.push_back(place(base + field_at[FIELD_NODE_GUID]));
        if (field_at.count(FIELD_BOARD_SERIAL_NUMBER))
            bsn_records.push_back(place(base + field_at[FIELD_BOARD_SERIAL_NUMBER]));
    }
    return true;
}

void SwitchImage::put_list(const char* name_format, uint32_t geo, uint32_t type, const std::vector<uint32_t>& words) {
    if (words.empty()) return;
    buffer_.open(formatted(name_format, geo));
    buffer_.put(geo);
    buffer_.put(swimage::section_header_word(type, uint32_t(words.size()) + 1));
    for (uint32_t w : words) buffer_.put(w);
    buffer_.close_crc();
}

void SwitchImage::put_crspace(uint32_t geo, const CrInitBlocks& b) {
    using namespace swimage;
    put_list(fwgen_image_msg::IWI_NAME, geo, SECT_IWI, b.iwi);
    int k = 0;
    // The list comes in groups of three words, each giving a section of its own. The second word
    // is stored times four, so 3 goes out as 12. The number in the section name starts again at 1
    // for each GEO id.
    for (size_t i = 0; i + 2 < b.hbi.size(); i += 3) {
        buffer_.open(formatted(fwgen_image_msg::HBI_NAME, ++k, geo));
        buffer_.put(geo);
        buffer_.put(section_header_word(SECT_HBI, 4));
        buffer_.put(b.hbi[i]);
        buffer_.put(b.hbi[i + 1] * 4);
        buffer_.put(b.hbi[i + 2]);
        buffer_.close_crc();
    }
    k = 0;
    // Each group is a leading word, a count and that many values, so the next group starts 2 +
    // count words on. The count itself is not stored; the header length of count + 2 covers the
    // leading word, the values and the CRC.
    for (size_t i = 0; i + 1 < b.nbi.size();) {
        const uint32_t count = b.nbi[i + 1];
        buffer_.open(formatted(fwgen_image_msg::NBI_NAME, ++k, geo));
        buffer_.put(geo);
        buffer_.put(section_header_word(SECT_NBI, count + 2));
        buffer_.put(b.nbi[i]);
        for (uint32_t v = 0; v < count; ++v) buffer_.put(b.nbi[i + 2 + v]);
        buffer_.close_crc();
        i += 2 + size_t(count);
    }
    put_list(fwgen_image_msg::RMW_NAME, geo, SECT_RMW, b.rmw);
}

bool SwitchImage::put_main(const MultiFile& source) {
    const SourceSection* main = source.find(MAIN_EXE);
    // The main executable is optional, and without it neither JUMP nor MAIN is written.
    if (!main) return true;
    if (main->data.size() % 4 != 0) return fail(fwgen_image_msg::MAIN_NOT_ALIGNED, long(main->data.size()));
    uint32_t jump = 0;
    if (!required_u32("Auto.main_start", jump)) return false;
    using namespace swimage;
    // A start of 0xFFFFFFFF means no jump: the code is still written, but without a JUMP section.
    if (jump != 0xFFFFFFFF) {
        buffer_.open("JUMP");
        buffer_.put(GEO_NONE);
        buffer_.put(section_header_word(SECT_JUMP, 2));
        buffer_.put(jump);
        buffer_.close_crc();
    }
    buffer_.open("MAIN");
    buffer_.put(GEO_NONE);
    buffer_.put(section_header_word(SECT_CODE, uint32_t(main->data.size() / 4) + 2));
    buffer_.put(main->beg - CODE_LOAD_BASE);
    for (size_t i = 0; i < main->data.size(); i += 4) buffer_.put(get_be32(&main->data[i]));
    buffer_.close_crc();
    return true;
}

bool SwitchImage::check_size() {
    const uint32_t size = uint32_t(buffer_.data.size());
    // A copy may fill a half exactly. The halves are checked apart because EEPROM sizes may differ
    // even when their number is equal.
    if (options_.failsafe) {
        const uint32_t first = half_size(0, eeprom_count / 2), second = half_size(eeprom_count / 2, eeprom_count);
        if (size > first) return fail(fwgen_image_msg::TOO_BIG_FIRST_HALF, size, first);
        if (size > second) return fail(fwgen_image_msg::TOO_BIG_SECOND_HALF, size, second);
        return true;
    }
    const uint32_t total = half_size(0, eeprom_count);
    return size <= total || fail(fwgen_image_msg::TOO_BIG, size, total);
}

bool SwitchImage::build(ParamDb& db, MultiFile& source) {
    params = &db;
    // Buffer and records are emptied first, so a repeated build does not append to the results of
    // the last one.
    buffer_.clear();
    guid_records.clear();
    sysguid_records.clear();
    bsn_records.clear();
    crc_records.clear();
    if (!read_pll() || !read_table() || !read_executables(source)) return false;

    // The PLL area is named but not opened as a section, and no CRC is written for it. Opening
    // BOOT later discards what the PLL words fed into the running CRC.
    buffer_.name("PLL");
    for (uint32_t w : pll) buffer_.put(w);
    buffer_.put_at(swimage::PLL_AREA_SIZE - 4, 0);
    if (!put_boot(source)) return false;
    for (const auto& [geo, area] : special)
        if (!put_special(geo, area)) return false;
    for (const auto& [geo, blocks] : main_cr) put_crspace(geo, blocks);
    if (!put_main(source)) return false;
    buffer_.open("LAST");
    buffer_.put(swimage::GEO_NONE);
    buffer_.put(swimage::section_header_word(swimage::SECT_LAST, 1));
    buffer_.close_crc();
    return check_size();
}
