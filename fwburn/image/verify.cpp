/*
 * Checks the CRCs, signatures and section chain of an image and reports each check as it is made.
 * verify_image finds the form, then verifies either one image at 0 or, for a failsafe image, the
 * invariant BOOT2 section and the two pointer sectors with the images they lead to.
 * verify_fw_image gives walk_chain a ChainCheck, whose callbacks do the checking. A check prints
 * to o.out, leaves a failure's text in err and then goes through checked(), which copies that text
 * into the optional record, so err must be set first. One VerifyResult gathers the findings of
 * both copies.
 */
#include "fwburn/image/verify.h"

#include <algorithm>
#include <cstdarg>
#include <string_view>

#include "common/be_words.h"
#include "fwburn/image/source_reads.h"
#include "fwburn/image/image_messages.h"
#include "hcaimage/hca_layout.h"
#include "hcaimage/section_chain.h"

namespace fwburn {

namespace {

// The walk's failures are printed where they happen and kept as the error text,
// so that a quiet caller (the burn) can still tell why the image was refused.
bool report_failure(const VerifyOutput& o, LastError& err, const char* fmt, ...) FWSUITE_PRINTF(3, 4);
// Formatted once and used twice, so the printed text and the kept error cannot differ.
bool report_failure(const VerifyOutput& o, LastError& err, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = vformat_text(fmt, args);
    va_end(args);
    o.out->text(text);
    return err.fail_text(text);
}

// The failed read has already put its labelled text into err; here it is only printed.
bool report_read_failure(const VerifyOutput& o, LastError& err) {
    o.out->text(err.err_text());
    return false;
}

void report_ok(const VerifyOutput& o, const std::string& label, uint16_t crc) {
    if (o.print_crc)
        o.out->print(fwburn_image_msg::OK_CRC, label.c_str(), crc);
    else
        o.out->print(fwburn_image_msg::OK, label.c_str());
}

// Hands the check to the record, if there is one, and tells whether it passed.
bool checked(const VerifyOutput& o, const LastError& err, CheckedRange range, const char* result) {
    // Compares the characters, not the pointers, so the verdict does not depend on where the
    // string is stored.
    const bool ok = std::string_view(result) == CHECK_OK;
    if (o.record) {
        range.copy = o.record->copy;
        range.result = result;
        // After a failed primary copy, err can still hold its text while the secondary passes, so
        // the text is taken only for a check that failed.
        if (!ok) {
            range.error = err.err_text();
            // The texts end in a newline for printing; the record keeps them without it.
            if (range.error.ends_with('\n')) range.error.pop_back();
        }
        o.record->ranges.push_back(std::move(range));
    }
    return ok;
}

CheckedRange range_at(const char* section, uint32_t start) {
    CheckedRange r;
    r.section = section;
    r.start = start;
    return r;
}

// The end is inclusive: start 0x100 and size 0x20 give 0x11F. The start must already be set, and
// size must not be 0.
void set_extent(CheckedRange& r, uint32_t size) {
    r.range_known = true;
    r.size = size;
    r.end = r.start + size - 1;
}

void set_crc(CheckedRange& r, uint16_t crc) {
    r.crc_known = true;
    r.crc = crc;
}

void note_end(VerifyResult& result, uint64_t end) {
    // Capped before narrowing, since 0x100000010 would otherwise become 0x10. Taking the maximum
    // keeps the furthest end reached by either copy, whatever their order in the source.
    result.image_end = std::max<uint32_t>(result.image_end, uint32_t(std::min<uint64_t>(end, UINT32_MAX)));
}

std::string section_name(uint32_t type) {
    // Types count from 1 and the name table from 0, so type 0 has to fall through to the unknown
    // name.
    if (type >= 1 && type <= SECT_LAST_KNOWN) return fwburn_image_msg::SECTION_TYPE_NAMES[type - 1];
    return format_text(fwburn_image_msg::SECTION_UNKNOWN_TYPE, int(type));
}

// Checks a BOOT2 section at x; size receives its bytes.
bool check_boot2(ImageSource& src, uint32_t x, const char* prefix, VerifyResult& result, uint32_t& size,
                 LastError& err, const VerifyOutput& o) {
    // Until the size word has been read and accepted, the range has a start but no extent, and a
    // failure before that is recorded so.
    CheckedRange range = range_at(fwburn_image_msg::SECTION_BOOT2, x);
    const std::string short_label = format_text(fwburn_image_msg::LABEL_BOOT2_SHORT, prefix, x);
    uint32_t n;
    if (!read_word(src, x + 4, short_label.c_str(), n, err)) {
        report_read_failure(o, err);
        return checked(o, err, range, CHECK_READ_ERROR);
    }
    // Bounding n first keeps the size computed below from overflowing and a corrupted word from
    // asking for a huge block.
    if (n < BOOT2_MIN_WORDS || n > BOOT2_MAX_WORDS) {
        report_failure(o, err, fwburn_image_msg::UNEXPECTED_SIZE, short_label.c_str(), x + 4, n);
        return checked(o, err, range, CHECK_UNEXPECTED_SIZE);
    }

    // The section is n words plus 16 bytes, the last four of which hold the CRC: n = 256 would
    // give 1040 bytes with the CRC at offset 1036.
    size = 4 * n + 16;
    set_extent(range, size);
    const std::string label = format_text(fwburn_image_msg::LABEL_BOOT2, prefix, x, x + size - 1, size);
    std::vector<uint8_t> body;
    if (!read_block(src, x, size, label.c_str(), body, err)) {
        report_read_failure(o, err);
        return checked(o, err, range, CHECK_READ_ERROR);
    }
    // Noted before the CRC is compared, so a readable section with a wrong CRC still counts
    // towards the image's end.
    note_end(result, uint64_t(x) + size);

    const uint16_t crc = section_crc(body.data(), size - 4);
    set_crc(range, crc);
    // The whole stored word is compared with the 16-bit CRC, so its upper half must be zero:
    // 0x1234 matches only 0x00001234.
    const uint32_t stored = get_be32(body.data() + size - 4);
    if (stored != crc) {
        report_failure(o, err, fwburn_image_msg::WRONG_CRC, label.c_str(), x, crc, stored);
        return checked(o, err, range, CHECK_WRONG_CRC);
    }
    report_ok(o, label, crc);
    return checked(o, err, range, CHECK_OK);
}

// Checks a general section at x; next_offset receives its next-section field.
bool check_section(ImageSource& src, uint32_t x, const char* prefix, VerifyResult& result, uint32_t& next_offset,
                   LastError& err, const VerifyOutput& o) {
    // The name stays empty until the header gives the type, so an unreadable header is recorded as
    // a nameless range.
    CheckedRange range = range_at("", x);
    const std::string header_label = format_text(fwburn_image_msg::LABEL_GENERAL_HEADER, prefix, x);
    std::vector<uint8_t> section;
    if (!read_block(src, x, SECTION_HEADER_SIZE, header_label.c_str(), section, err)) {
        report_read_failure(o, err);
        return checked(o, err, range, CHECK_READ_ERROR);
    }
    const uint32_t type = get_be32(section.data());
    const uint32_t length_word = get_be32(section.data() + 4);
    // Set before the CRC has confirmed the header, so a caller may rely on it only when this
    // function returns true.
    next_offset = get_be32(section.data() + 12);

    const uint64_t length = section_data_bytes(type, length_word);
    // Header and CRC add 20 bytes to the data: 0x40 bytes of data at 0x1000 make a size of 0x54
    // and a last byte at 0x1053.
    const uint32_t last = uint32_t(x + length + 19);
    const uint32_t size = uint32_t(length + 20);
    range.section = section_name(type);
    set_extent(range, size);
    const std::string label =
        format_text(fwburn_image_msg::LABEL_SECTION, prefix, x, last, size, range.section.c_str());

    std::vector<uint8_t> rest;
    // Passes the 64-bit length rather than the narrowed size, so a length that would wrap in 32
    // bits is still refused. The header read has shown that x plus the header size fits the
    // source.
    if (!read_block(src, x + SECTION_HEADER_SIZE, length + 4, label.c_str(), rest, err)) {
        report_read_failure(o, err);
        return checked(o, err, range, CHECK_READ_ERROR);
    }
    // The CRC covers header and data together, so both must lie in one buffer before it is
    // computed.
    section.insert(section.end(), rest.begin(), rest.end());
    note_end(result, uint64_t(x) + length + 20);

    const uint16_t crc = section_crc(section.data(), section.size() - 4);
    set_crc(range, crc);
    const uint32_t stored = get_be32(section.data() + section.size() - 4);
    if (stored != crc) {
        report_failure(o, err, fwburn_image_msg::WRONG_CRC, label.c_str(), x, crc, stored);
        return checked(o, err, range, CHECK_WRONG_CRC);
    }
    report_ok(o, label, crc);
    checked(o, err, range, CHECK_OK);
    // Reached only after the CRC matched, so the list holds no damaged sections.
    result.sections.push_back({x, type, length_word});
    // Keeps the data without header and CRC. It is appended, so when both copies of a failsafe
    // image carry such a section, their data follow each other in the order walked.
    if (type == SECT_FW_CONFIGURATION)
        result.fw_config.insert(result.fw_config.end(), section.begin() + SECTION_HEADER_SIZE, section.end() - 4);
    return true;
}

// Each section of a firmware image's chain is checked, and printed, as the
// shared walk reaches it; the source holds the image at 32-bit addresses.
class ChainCheck : public ChainSteps {
public:
    // Keeps references and the bare prefix pointer, so the object must not outlive the arguments
    // of the verify_fw_image call that creates it.
    ChainCheck(ImageSource& src, const char* prefix, VerifyResult& result, LastError& err, const VerifyOutput& o)
        : src_(src), prefix_(prefix), result_(result), err_(err), o_(o) {}

    bool boot2(uint64_t address, uint32_t& size) override {
        return check_boot2(src_, uint32_t(address), prefix_, result_, size, err_, o_);
    }
    bool first_word(uint64_t address, uint32_t& word) override {
        const uint32_t x = uint32_t(address);
        if (read_word(src_, x, format_text(fwburn_image_msg::LABEL_GENERAL_HEADER, prefix_, x).c_str(), word, err_))
            return true;
        report_read_failure(o_, err_);
        return checked(o_, err_, range_at("", x), CHECK_READ_ERROR);
    }
    bool general(uint64_t address, uint32_t& next) override {
        return check_section(src_, uint32_t(address), prefix_, result_, next, err_, o_);
    }
    // Returns nothing, so it can only report the loop; how the walk ends is up to walk_chain.
    void loops(uint64_t address, uint32_t offset) override {
        report_failure(o_, err_, fwburn_image_msg::CHAIN_LOOPS, prefix_, unsigned(uint32_t(address)), offset);
        checked(o_, err_, range_at("", uint32_t(address)), CHECK_CHAIN_LOOPS);
    }

private:
    ImageSource& src_;
    const char* prefix_;
    VerifyResult& result_;
    LastError& err_;
    const VerifyOutput& o_;
};

}  // namespace

bool check_pointer_sector(ImageSource& src, uint32_t address, const char* prefix, uint32_t& image_start,
                          LastError& err, const VerifyOutput& o) {
    CheckedRange range = range_at(fwburn_image_msg::SECTION_POINTER_SECTOR, address);
    // Unlike a section, a pointer sector has a fixed size, so even a failed read is recorded with
    // its full range.
    set_extent(range, PS_SIZE);
    const std::string label = format_text(fwburn_image_msg::LABEL_POINTER_SECTOR, prefix, address);
    std::vector<uint8_t> ps;
    if (!read_block(src, address, PS_SIZE, label.c_str(), ps, err)) {
        report_read_failure(o, err);
        return checked(o, err, range, CHECK_READ_ERROR);
    }
    const uint32_t signature = get_be32(ps.data() + PS_SIGNATURE_OFFSET);
    // Tested before the CRC, so a sector without the signature is reported as such, whatever its
    // CRC word holds.
    if (signature != FAILSAFE_SIGNATURE) {
        report_failure(o, err, fwburn_image_msg::PS_BAD_SIGNATURE, prefix, address, signature);
        return checked(o, err, range, CHECK_INVALID_SIGNATURE);
    }
    const uint16_t crc = pointer_sector_crc(ps.data());
    set_crc(range, crc);
    const uint32_t stored = get_be32(ps.data() + PS_CRC_OFFSET);
    if (stored != crc) {
        // This message takes the stored CRC first and the computed one second, the reverse of
        // WRONG_CRC.
        report_failure(o, err, fwburn_image_msg::PS_WRONG_CRC, prefix, address, stored, crc);
        return checked(o, err, range, CHECK_WRONG_CRC);
    }
    if (o.print_crc)
        o.out->print(fwburn_image_msg::PS_OK_CRC, prefix, address, address + PS_SIZE - 1, PS_SIZE, crc);
    else
        o.out->print(fwburn_image_msg::PS_OK, prefix, address, address + PS_SIZE - 1, PS_SIZE);
    // Written only once signature and CRC have passed; after a failure the caller's variable is
    // unchanged and must not be used.
    image_start = get_be32(ps.data() + PS_START_OFFSET);
    return checked(o, err, range, CHECK_OK);
}

bool verify_fw_image(ImageSource& src, uint32_t start, const PrologLayout& layout, const char* prefix,
                     VerifyResult& result, LastError& err, const VerifyOutput& o) {
    ChainCheck check(src, prefix, result, err, o);
    // The layout only tells the walk where BOOT2 lies from the image start.
    return walk_chain(start, layout.boot2(), check);
}

bool verify_pointed_image(ImageSource& src, uint32_t ps_address, const char* prefix, VerifyResult& result,
                          LastError& err, const VerifyOutput& o) {
    // Has no value until the pointer sector passes; the && below keeps it from being read
    // otherwise.
    uint32_t start;
    return check_pointer_sector(src, ps_address, prefix, start, err, o) &&
           verify_fw_image(src, start, prolog_layout(ImageForm::FAILSAFE), fwburn_image_msg::PREFIX_FAILSAFE_IMAGE,
                           result, err, o);
}

// A failsafe image passes when at least one pointer sector is valid and each valid one leads to an
// intact image. A damaged image behind a valid primary sector therefore fails the whole, even if
// the secondary is good. After success err may still hold the text of a refused pointer sector.
bool verify_image(ImageSource& src, VerifyResult& result, LastError& err, const VerifyOutput& o) {
    ImageForm form;
    if (!read_image_form(src, form, err)) return report_read_failure(o, err);

    result.form_known = true;
    result.failsafe = form == ImageForm::FAILSAFE;
    result.new_generation = form == ImageForm::NEW_GENERATION;
    // A new-generation image has no failsafe area: like a short image it is one
    // firmware image at 0.
    auto enter = [&o](const char* copy) {
        // Has to run before a copy's checks, because checked() stamps the current copy onto each
        // range it stores.
        if (o.record) o.record->copy = copy;
    };
    if (!result.failsafe) {
        enter(COPY_IMAGE);
        o.out->print(fwburn_image_msg::SHORT_IMAGE);
        return verify_fw_image(src, 0, prolog_layout(form), fwburn_image_msg::PREFIX_SHORT_IMAGE, result, err, o);
    }

    o.out->print(fwburn_image_msg::FAILSAFE_IMAGE);
    enter(COPY_INVARIANT);
    uint32_t unused;
    // A bad invariant section ends the verification at once, with neither pointer sector looked
    // at. Its size is not needed, as no chain is walked from here.
    if (!check_boot2(src, IS_BOOT2_OFFSET, fwburn_image_msg::PREFIX_INVARIANT, result, unused, err, o)) return false;
    o.out->print("\n");

    // The sector size places the pointer sectors: with 0x10000 they are at 0x10000 and 0x20000.
    const uint32_t sector = src.get_sector_size();
    uint32_t start;
    enter(COPY_PRIMARY);
    const bool primary_valid = check_pointer_sector(src, sector, fwburn_image_msg::PREFIX_PRIMARY, start, err, o);
    const PrologLayout copy = prolog_layout(ImageForm::FAILSAFE);
    // An invalid pointer sector counts as no failure yet; whether it matters depends on the
    // secondary below.
    const bool primary_ok =
        !primary_valid || verify_fw_image(src, start, copy, fwburn_image_msg::PREFIX_FAILSAFE_IMAGE, result, err, o);
    // A copy is needed, since a failure in the secondary's checks overwrites err.
    LastError primary_err = err;
    o.out->print("\n");

    enter(COPY_SECONDARY);
    if (!check_pointer_sector(src, 2 * sector, fwburn_image_msg::PREFIX_SECONDARY, start, err, o)) {
        // No pointer sector left to boot from.
        if (!primary_valid) return err.fail(fwburn_image_msg::ERR_NO_VALID_IMAGE);
        // err now holds the secondary sector's failure, but the image is refused for the
        // primary's, so that text is put back.
        if (!primary_ok) err = primary_err;
        return primary_ok;
    }
    // Runs even when the primary image failed, so the output and the record cover both copies.
    const bool secondary_ok =
        verify_fw_image(src, start, copy, fwburn_image_msg::PREFIX_FAILSAFE_IMAGE, result, err, o);
    // When both copies are bad, the primary's error is the one returned.
    if (!primary_ok) err = primary_err;
    return primary_ok && secondary_ok;
}

}  // namespace fwburn
