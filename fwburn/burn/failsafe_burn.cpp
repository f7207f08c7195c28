/*
 * Burns a firmware image so that a signed image stays on the flash while the other one is
 * replaced. failsafe_burn builds a FailsafeBurn, whose run checks the invariant sector and the
 * image's signatures, blanks those signatures in memory and reads the flash's pointer sectors. It
 * then repairs a missing copy or not, and goes on to dual_burn, single_burn or, with no signed
 * image left, burn_both_invalid. Except in that last case, data is written first, then an unsigned
 * pointer sector, then the signature. The ps_ array follows the state of the flash through these
 * steps.
 */
#include "fwburn/burn/failsafe_burn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/be_words.h"
#include "fwburn/burn/burn_messages.h"
#include "hcaimage/hca_layout.h"

namespace fwburn {

namespace {

// Flash reads as all ones after an erase, and programming can only turn ones into zeros. A
// signature word left at this value can therefore be programmed later without another erase.
constexpr uint32_t ERASED_WORD = 0xFFFFFFFF;

const char* const PS_NAME[2] = {fwburn_burn_msg::NAME_PPS, fwburn_burn_msg::NAME_SPS};
const char* const COPY_NAME[2] = {fwburn_burn_msg::NAME_COPY_PRIMARY, fwburn_burn_msg::NAME_COPY_SECONDARY};

// The ranges exclude their end, so neighbours do not overlap: 0x10000 bytes at 0x30000 and an
// image at 0x40000 are accepted. The 64-bit parameters keep the sums of 32-bit values from
// wrapping.
bool overlaps(uint64_t a, uint64_t a_size, uint64_t b, uint64_t b_size) { return a < b + b_size && b < a + a_size; }

// One object serves one burn. It keeps references to the flash, image, options and error, which
// must outlive it, and run changes the image buffer.
class FailsafeBurn {
public:
    FailsafeBurn(FlashDevice& flash, std::vector<uint8_t>& image, const FailsafeOptions& options, LastError& err)
        : flash_(flash), image_(image), options_(options), err_(err), out_(*options.out), s_(flash.get_sector_size()) {}

    bool run();

private:
    // Moves the cursor back over a step of the progress display just shown: one
    // backspace for each character of the formatted text.
    void erase_clear(const std::string& shown) { out_.text(std::string(shown.size(), '\b')); }
    // The labels have no newline, so without the flush they might not appear until the slow flash
    // work after them is over.
    void log_flush(const std::string& text) {
        out_.text(text);
        out_.flush();
    }
    bool ask(const char* question) { return ask_question(question, options_.questions, err_); }

    // A pointer sector on the flash as the burn sees it: signed or not (no CRC
    // check), and where its image lies.
    struct FlashPs {
        bool valid = false;
        // The start and size are filled in only for a signed sector; test valid before using them.
        uint32_t start = 0;
        uint32_t size = 0;
    };

    // Sector 0 is the invariant sector, so the pointer sectors are sectors 1 and 2. With
    // 0x10000-byte sectors they lie at 0x10000 and 0x20000, and the first image place is 0x30000.
    uint32_t ps_address(int i) const { return uint32_t(i + 1) * s_; }
    // Does not check its range; run makes sure that the image holds at least three sectors before
    // the first call.
    uint32_t image_word(uint32_t offset) const { return get_be32(image_.data() + offset); }

    bool flash_failed() { return err_.fail_text(flash_.err_text()); }
    bool program_word(uint32_t address, uint32_t value);
    // Zero can be programmed over whatever the word holds, so this needs no erase. The sector has
    // to be rewritten before it can be signed again.
    bool invalidate(int i) { return program_word(ps_address(i) + PS_SIGNATURE_OFFSET, 0); }
    bool set_signature(int i) { return program_word(ps_address(i) + PS_SIGNATURE_OFFSET, signature_); }
    bool check_not_over_other(int keep, uint32_t destination, uint32_t size);
    std::vector<uint8_t> pointer_sector_for(int ps, uint32_t destination, uint32_t size) const;
    bool check_invariant_sector();
    bool read_flash_ps();
    bool burn_both_invalid();
    bool burn_image(const char* name, int ps, uint32_t source, uint32_t size, uint32_t destination);
    bool copy_image(int from, int to);
    bool dual_burn();
    bool single_burn();

    FlashDevice& flash_;
    std::vector<uint8_t>& image_;
    const FailsafeOptions& options_;
    LastError& err_;
    MessageSink& out_;
    const uint32_t s_;
    uint32_t signature_ = FAILSAFE_SIGNATURE;
    // Index 0 is the PPS and 1 the SPS. Steps that change a signature during the burn must update
    // this, because the overlap check and the choices in single_burn rely on it.
    FlashPs ps_[2];
};

// Signature words are programmed without erase: they only clear bits of a word
// that is blank or already signed.
bool FailsafeBurn::program_word(uint32_t address, uint32_t value) {
    uint8_t bytes[4];
    put_be32(bytes, value);
    if (!flash_.write(address, bytes, 4, true, false)) return flash_failed();
    return true;
}

// The image of pointer sector `keep` is the one the adapter boots from until the
// new one is signed; nothing may be written over it.
bool FailsafeBurn::check_not_over_other(int keep, uint32_t destination, uint32_t size) {
    const FlashPs& other = ps_[keep];
    // An unsigned pointer sector protects nothing, as its image is not one to boot from.
    if (other.valid && overlaps(destination, size, other.start, other.size))
        return err_.fail(fwburn_burn_msg::ERR_OVERLAPS_VALID, size, destination, other.start, other.size);
    return true;
}

// The image's pointer sector (its whole sector), unsigned, describing the
// image where it is actually written.
std::vector<uint8_t> FailsafeBurn::pointer_sector_for(int ps, uint32_t destination, uint32_t size) const {
    const uint32_t n = ps_address(ps);
    std::vector<uint8_t> sector(image_.begin() + n, image_.begin() + n + s_);
    uint8_t* p = sector.data();
    // When the place and size already match, the sector is used as it is, with its own CRC. Its
    // signature is blank in either case, since run has blanked it in the image.
    if (get_be32(p + PS_START_OFFSET) != destination || get_be32(p + PS_IMAGE_SIZE_OFFSET) != size) {
        put_be32(p + PS_START_OFFSET, destination);
        put_be32(p + PS_IMAGE_SIZE_OFFSET, size);
        // The CRC covers the signed sector, as the adapter reads it.
        put_be32(p + PS_SIGNATURE_OFFSET, signature_);
        put_be32(p + PS_CRC_OFFSET, pointer_sector_crc(p));
        put_be32(p + PS_SIGNATURE_OFFSET, ERASED_WORD);
    }
    return sector;
}

// Returns true when the sectors agree, or when skipping was requested and the user accepts the
// difference. The comparison stops at the first differing word, so a yes covers the rest of the
// sector unseen.
bool FailsafeBurn::check_invariant_sector() {
    log_flush(fwburn_burn_msg::LOG_READ_IS);
    uint32_t raw = 0;
    if (!flash_.read4(IS_SIGNATURE_OFFSET, &raw)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return flash_failed();
    }
    // read4 gives the word in flash byte order, so it is converted before it is compared.
    if (be32_to_host(raw) != FAILSAFE_SIGNATURE) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return err_.fail(fwburn_burn_msg::ERR_IS_SIGNATURE, FAILSAFE_SIGNATURE, be32_to_host(raw));
    }
    std::vector<uint8_t> sector(s_);
    if (!flash_.read(0, sector.data(), s_)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return flash_failed();
    }
    for (uint32_t off = 0; off < s_; off += 4) {
        const uint32_t in_image = image_word(off);
        const uint32_t in_flash = get_be32(sector.data() + off);
        // The image creator leaves unused words 0; the flash keeps them blank.
        if (in_image == in_flash || (in_image == 0 && in_flash == ERASED_WORD)) continue;
        out_.print(fwburn_burn_msg::LOG_DIFF_DETECTED);
        // Shown as the words lie in memory, as the boot code's own dump shows them.
        uint32_t image_raw, flash_raw;
        // memcpy takes the bytes without converting them: on a little-endian host the bytes 11 22
        // 33 44 are shown as 0x44332211.
        memcpy(&image_raw, image_.data() + off, 4);
        memcpy(&flash_raw, sector.data() + off, 4);
        out_.print(fwburn_burn_msg::IS_MISMATCH, off, image_raw, flash_raw);
        out_.print(fwburn_burn_msg::IS_CANT_BURN);
        if (options_.skip_is) {
            out_.print(fwburn_burn_msg::IS_SKIP_ALLOWED);
            return ask(fwburn_burn_msg::Q_CONTINUE_SKIP_IS);
        }
        out_.print(fwburn_burn_msg::IS_SKIP_HINT);
        return err_.fail(fwburn_burn_msg::ERR_IS_MISMATCH);
    }
    out_.print(fwburn_burn_msg::LOG_OK);
    return true;
}

// Reads each pointer sector only as far as its signature. It prints no OK itself, because run
// prints a different text when neither sector is signed.
bool FailsafeBurn::read_flash_ps() {
    log_flush(fwburn_burn_msg::LOG_READ_PS);
    for (int i = 0; i < 2; ++i) {
        uint8_t head[PS_SIGNATURE_OFFSET + 4];
        if (!flash_.read(ps_address(i), head, sizeof head)) {
            out_.print(fwburn_burn_msg::LOG_FAILED);
            return flash_failed();
        }
        ps_[i].valid = get_be32(head + PS_SIGNATURE_OFFSET) == FAILSAFE_SIGNATURE;
        if (ps_[i].valid) {
            ps_[i].start = get_be32(head + PS_START_OFFSET);
            ps_[i].size = get_be32(head + PS_IMAGE_SIZE_OFFSET);
        }
    }
    return true;
}

bool FailsafeBurn::burn_both_invalid() {
    out_.print(fwburn_burn_msg::BOTH_INVALID);
    if (!ask(fwburn_burn_msg::Q_CONTINUE_BOTH_INVALID)) return false;
    log_flush(fwburn_burn_msg::LOG_BURN_NO_SIGNATURES);
    // Writes everything after the invariant sector in one pass, pointer sectors included; their
    // signatures are blank in the buffer. With 0x10000-byte sectors and a 0x90000-byte image,
    // 0x80000 bytes go to 0x10000.
    if (!write_with_progress(flash_, s_, image_.data() + s_, uint32_t(image_.size()) - s_, options_.show_progress,
                             err_)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return false;
    }
    out_.print(fwburn_burn_msg::LOG_PROGRESS_OK);
    log_flush(fwburn_burn_msg::LOG_RESTORE_SIGNATURES);
    // Signing comes last, so a burn that breaks off during the write leaves no signed pointer
    // sector over incomplete data.
    if (!set_signature(0)) {
        out_.print(fwburn_burn_msg::LOG_FAILED_PPS_SIGNATURE);
        return false;
    }
    if (!set_signature(1)) {
        out_.print(fwburn_burn_msg::LOG_FAILED_SPS_SIGNATURE);
        return false;
    }
    out_.print(fwburn_burn_msg::LOG_OK);
    return true;
}

// New data (unsigned) first, then its pointer sector (unsigned), then the
// signature: until the last step the flash's other image stays the bootable one.
bool FailsafeBurn::burn_image(const char* name, int ps, uint32_t source, uint32_t size, uint32_t destination) {
    const uint32_t n = ps_address(ps);
    log_flush(format_text(fwburn_burn_msg::LOG_BURN_IMAGE, name));
    // The signature goes first, so that the pointer sector does not vouch for an image that is
    // being overwritten.
    if (!invalidate(ps)) {
        out_.print(fwburn_burn_msg::LOG_FAILED_INVALIDATING);
        return false;
    }
    // Recorded at once, so that a failure further on does not leave ps_ claiming a signed image.
    ps_[ps].valid = false;
    if (uint64_t(source) + size > image_.size()) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return err_.fail(fwburn_burn_msg::ERR_INVALID_IMAGE_SMALL);
    }
    // 1 - ps is the other pointer sector. If the target overlaps its image, the || stops before
    // the write starts.
    if (!check_not_over_other(1 - ps, destination, size) ||
        !write_with_progress(flash_, destination, image_.data() + source, size, options_.show_progress, err_)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return false;
    }
    out_.print(fwburn_burn_msg::LOG_PROGRESS_OK);
    log_flush(format_text(fwburn_burn_msg::LOG_RESTORING_SIGNATURE, name));
    const std::vector<uint8_t> sector = pointer_sector_for(ps, destination, size);
    // Rewrites the whole sector, which also brings the signature word back from 0 to all ones;
    // set_signature could not set those bits by itself.
    if (!write_with_progress(flash_, n, sector.data(), s_, false, err_)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return false;
    }
    if (!set_signature(ps)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return false;
    }
    out_.print(fwburn_burn_msg::LOG_OK_WIDE);
    ps_[ps] = {true, destination, size};
    return true;
}

// Rebuilds a missing copy from the signed one, in the same order as burn_image: data, unsigned
// pointer sector, signature. The target's pointer sector must be unsigned on entry, since it is
// not invalidated here; the callers see to that.
bool FailsafeBurn::copy_image(int from, int to) {
    const bool progress = options_.show_progress;
    log_flush(format_text(fwburn_burn_msg::LOG_REPAIRING, COPY_NAME[from], COPY_NAME[to]));
    log_flush(format_text(fwburn_burn_msg::LOG_READ_PS_STEP, PS_NAME[from]));
    std::vector<uint8_t> ps(PS_SIZE);
    if (!flash_.read(ps_address(from), ps.data(), PS_SIZE, progress)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return flash_failed();
    }
    erase_clear(format_text(fwburn_burn_msg::STEP_READ_PS, PS_NAME[from]));
    const uint32_t signature = get_be32(ps.data() + PS_SIGNATURE_OFFSET);
    if (signature != FAILSAFE_SIGNATURE) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return err_.fail(fwburn_burn_msg::ERR_COPY_BAD_SIGNATURE, from, signature);
    }
    const uint32_t start = get_be32(ps.data() + PS_START_OFFSET);
    const uint32_t size = get_be32(ps.data() + PS_IMAGE_SIZE_OFFSET);
    // The primary place starts right after the three leading sectors. The secondary one starts at
    // the first sector boundary behind an image of this size placed there.
    const uint32_t destination = to == 0 ? 3 * s_ : secondary_location(s_, size);
    // The size comes from the flash, so it is checked before a buffer of that size is allocated.
    if (uint64_t(start) + size > flash_.get_size()) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return err_.fail(fwburn_burn_msg::ERR_COPY_OUTSIDE, from, size, start);
    }
    // The source is the only signed image at this point, so the copy must not touch it.
    if (overlaps(destination, size, start, size)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return err_.fail(fwburn_burn_msg::ERR_OVERLAPS_VALID, size, destination, start, size);
    }

    log_flush(fwburn_burn_msg::LOG_READ_FW_STEP);
    std::vector<uint8_t> fw(size);
    if (!flash_.read(start, fw.data(), size, progress)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return flash_failed();
    }
    erase_clear(format_text(fwburn_burn_msg::STEP_READ_FW));
    log_flush(fwburn_burn_msg::LOG_WRITE_FW_STEP);
    if (!write_with_progress(flash_, destination, fw.data(), size, progress, err_)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return false;
    }
    erase_clear(format_text(fwburn_burn_msg::STEP_WRITE_FW));

    put_be32(ps.data() + PS_START_OFFSET, destination);
    // The CRC has to be computed while the signature is still in the buffer, because it covers the
    // signed sector. Blanking the word first would give a CRC that no longer fits once the sector
    // is signed.
    put_be32(ps.data() + PS_CRC_OFFSET, pointer_sector_crc(ps.data()));
    put_be32(ps.data() + PS_SIGNATURE_OFFSET, ERASED_WORD);
    log_flush(format_text(fwburn_burn_msg::LOG_WRITE_PS_STEP, PS_NAME[to]));
    if (!write_with_progress(flash_, ps_address(to), ps.data(), PS_SIZE, progress, err_)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return false;
    }
    erase_clear(format_text(fwburn_burn_msg::STEP_WRITE_PS, PS_NAME[to]));

    log_flush(fwburn_burn_msg::LOG_SIGNATURE_STEP);
    if (!program_word(ps_address(to) + PS_SIGNATURE_OFFSET, signature)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return false;
    }
    erase_clear(format_text(fwburn_burn_msg::STEP_SIGNATURE));
    out_.print(fwburn_burn_msg::LOG_COPY_OK);
    ps_[to] = {true, destination, size};
    return true;
}

// Starts with both flash images signed, as run repairs a missing one first. Each image's start
// serves as both its offset in the file and its flash address.
bool FailsafeBurn::dual_burn() {
    const uint32_t start0 = image_word(ps_address(0) + PS_START_OFFSET);
    const uint32_t size0 = image_word(ps_address(0) + PS_IMAGE_SIZE_OFFSET);
    const uint32_t start1 = image_word(ps_address(1) + PS_START_OFFSET);
    const uint32_t size1 = image_word(ps_address(1) + PS_IMAGE_SIZE_OFFSET);
    if (uint64_t(start0) + size0 > image_.size() || uint64_t(start1) + size1 > image_.size())
        return err_.fail(fwburn_burn_msg::ERR_INVALID_IMAGE_SMALL);
    if (size0 != size1) return err_.fail(fwburn_burn_msg::ERR_INVALID_IMAGE_SIZES);
    uint32_t raw = 0;
    if (!flash_.read4(ps_address(0) + PS_IMAGE_SIZE_OFFSET, &raw)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return flash_failed();
    }
    // A new image larger than the flash's primary would reach into the flash's
    // secondary, which must stay intact until the primary is signed again.
    if (be32_to_host(raw) < size0)
        return burn_image(fwburn_burn_msg::NAME_SECONDARY, 1, start1, size1, start1) &&
               burn_image(fwburn_burn_msg::NAME_PRIMARY, 0, start0, size0, start0);
    return burn_image(fwburn_burn_msg::NAME_PRIMARY, 0, start0, size0, start0) &&
           burn_image(fwburn_burn_msg::NAME_SECONDARY, 1, start1, size1, start1);
}

// One image remains, alternating between the location at 3S and the one after it.
bool FailsafeBurn::single_burn() {
    const uint32_t new_start = image_word(ps_address(0) + PS_START_OFFSET);
    const uint32_t new_size = image_word(ps_address(0) + PS_IMAGE_SIZE_OFFSET);
    // Only the secondary is signed. If the new image ends before it, it can be burnt in front and
    // the old one dropped afterwards; otherwise the old one is first moved to the front and
    // handled by the branches below.
    if (!ps_[0].valid && ps_[1].valid) {
        if (uint64_t(new_start) + new_size <= ps_[1].start)
            return burn_image(fwburn_burn_msg::NAME_FIRST, 0, new_start, new_size, 3 * s_) && invalidate(1);
        if (!copy_image(1, 0)) return false;
    }
    // Room is needed for the new image, so the secondary is given up and the primary stays
    // bootable. This also follows a successful copy to the front.
    if (ps_[0].valid && ps_[1].valid) {
        if (!invalidate(1)) {
            out_.print(fwburn_burn_msg::LOG_FAILED_SHORT);
            return false;
        }
        ps_[1].valid = false;
    }
    if (ps_[0].valid && !ps_[1].valid) {
        const uint32_t location = secondary_location(s_, new_size);
        // With 0x10000-byte sectors and a present image from 0x30000 to 0x60000, a new one of
        // 0x30000 bytes gets location 0x60000 and fits behind it. One of 0x20000 bytes gets
        // 0x50000, inside the present image, so that image is first copied to 0x60000 and the new
        // one goes to 0x30000.
        if (uint64_t(location) >= uint64_t(ps_[0].start) + ps_[0].size)
            return burn_image(fwburn_burn_msg::NAME_SECOND, 1, new_start, new_size, location) && invalidate(0);
        return copy_image(0, 1) && burn_image(fwburn_burn_msg::NAME_FIRST, 0, new_start, new_size, 3 * s_) &&
               invalidate(1);
    }
    out_.print(fwburn_burn_msg::LOG_BAD_FLASH_STATE, ps_[0].valid, ps_[1].valid);
    return err_.fail(fwburn_burn_msg::ERR_BAD_FLASH_STATE, ps_[0].valid, ps_[1].valid);
}

bool FailsafeBurn::run() {
    flash_.clear_error();
    // Everything up to the end of the second pointer sector is read without further checks, so
    // three sectors are the minimum. The 64-bit product cannot wrap.
    if (s_ == 0 || image_.size() < 3 * uint64_t(s_)) {
        out_.print(fwburn_burn_msg::LOG_FAILED);
        return err_.fail(fwburn_burn_msg::ERR_IMAGE_TOO_SMALL);
    }
    if (!check_invariant_sector()) return false;

    for (int i = 0; i < 2; ++i) {
        const uint32_t signature = image_word(ps_address(i) + PS_SIGNATURE_OFFSET);
        if (signature != FAILSAFE_SIGNATURE)
            return err_.fail(fwburn_burn_msg::ERR_BAD_IMAGE_SIGNATURE, PS_NAME[i], signature, FAILSAFE_SIGNATURE);
    }
    signature_ = image_word(ps_address(0) + PS_SIGNATURE_OFFSET);
    // Blanked in the caller's buffer, so that bulk writes leave the pointer sectors unsigned until
    // set_signature runs.
    for (int i = 0; i < 2; ++i) put_be32(image_.data() + ps_address(i) + PS_SIGNATURE_OFFSET, ERASED_WORD);

    if (!read_flash_ps()) return false;
    if (!ps_[0].valid && !ps_[1].valid) return burn_both_invalid();
    out_.print(fwburn_burn_msg::LOG_OK);

    if (!options_.single_image) {
        // Exactly one image is signed. Copying it to the other place first gives dual_burn a
        // second image to fall back on.
        if (ps_[0].valid != ps_[1].valid) {
            out_.print(fwburn_burn_msg::LOG_REPARABLE);
            const int valid = ps_[0].valid ? 0 : 1;
            if (!copy_image(valid, 1 - valid)) return false;
        }
        return dual_burn();
    }
    return single_burn();
}

}  // namespace

// Rounds the size up to whole sectors and adds the three leading ones: for 0x10000 and 0x25000
// that is 3 + 3 sectors, or 0x60000. sector_size must not be zero.
uint32_t secondary_location(uint32_t sector_size, uint32_t size) {
    return sector_size * ((size + sector_size - 1) / sector_size + 3);
}

// The image may come back with its two signature words blanked, and they are not restored. Load it
// afresh before another burn, because run refuses an image without them.
bool failsafe_burn(FlashDevice& flash, std::vector<uint8_t>& image, const FailsafeOptions& options, LastError& err) {
    return FailsafeBurn(flash, image, options, err).run();
}

}  // namespace fwburn
