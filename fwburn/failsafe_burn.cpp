/*
 * Writes a firmware image to flash in an order meant to keep one bootable copy there. Sector 0 is
 * compared with the image but not written; sectors 1 and 2 are the primary and secondary pointer
 * sectors, holding start, size and the signature that makes an image valid; firmware starts at
 * sector 3. FailsafeBurn::run checks image and flash, blanks the signatures in the image buffer,
 * then uses the two valid flags and single_image to choose between a plain burn, a repair copy, a
 * dual burn and a single burn.
 */
#include "fwburn/failsafe_burn.h"

#include <cstdio>
#include <cstring>

#include "common/be_words.h"
#include "common/crc16.h"
#include "fwburn/settings.h"

namespace {

constexpr uint32_t SIGNATURE = 0x5A445A44;
constexpr uint32_t PS_SIZE = 0x108;
constexpr uint32_t PS_SIG_OFFSET = 8;
constexpr uint32_t PS_CRC_OFFSET = 0x104;
constexpr uint32_t PIECE = 4096;

const char* const PS_NAME[2] = {"PPS", "SPS"};
const char* const IMAGE_NAME[2] = {"primary", "secondary"};

// Moves the cursor back over a step of the progress display.
void erase_clear(const char* text) {
    if (settings().quiet) return;
    // One backspace per character, so the text must be what the step has shown, including its
    // final 100%.
    for (const char* p = text; *p; ++p) putchar('\b');
    fflush(stdout);
}

void log_flush(const char* text) {
    log_printf("%s", text);
    fflush(stdout);
}

// Holds references to the caller's objects, so it must not outlive the failsafe_burn call. Index 0
// stands for primary and 1 for secondary in ps_, the name tables and the int parameters. s_ is the
// sector size.
class FailsafeBurn {
public:
    FailsafeBurn(FlashDevice& flash, std::vector<uint8_t>& image, const FailsafeOptions& options, LastError& err)
        : flash_(flash), image_(image), options_(options), err_(err), s_(flash.get_sector_size()) {}

    bool run();

private:
    struct FlashPs {
        bool valid = false;
        uint32_t start = 0;
        uint32_t size = 0;
    };

    uint32_t ps_address(int i) const { return static_cast<uint32_t>(i + 1) * s_; }
    uint32_t image_word(uint32_t offset) const { return get_be32(image_.data() + offset); }

    bool flash_failed() { return err_.fail_text(flash_.err_text()); }
    bool program_word(uint32_t address, uint32_t value);
    // Programming can clear bits without an erase, so 0 can be written over any signature while
    // the rest of the sector stays as it is.
    bool invalidate(int i) { return program_word(ps_address(i) + PS_SIG_OFFSET, 0); }
    // Needs a signature word that is still 0xFFFFFFFF, because programming cannot turn 0 bits back
    // to 1.
    bool set_signature(int i) { return program_word(ps_address(i) + PS_SIG_OFFSET, signature_); }
    bool write_pieces(uint32_t address, const uint8_t* data, uint32_t size);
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
    const uint32_t s_;
    uint32_t signature_ = SIGNATURE;
    FlashPs ps_[2];
};

bool FailsafeBurn::program_word(uint32_t address, uint32_t value) {
    uint8_t bytes[4];
    put_be32(bytes, value);
    if (!flash_.write(address, bytes, 4, true, false)) return flash_failed();
    return true;
}

// The last piece takes what is left: a size of 10000 goes out as 4096, 4096 and 1808 bytes.
bool FailsafeBurn::write_pieces(uint32_t address, const uint8_t* data, uint32_t size) {
    for (uint32_t done = 0; done < size; done += PIECE) {
        const uint32_t n = size - done < PIECE ? size - done : PIECE;
        if (!flash_.write(address + done, data + done, n, false, false))
            return err_.fail("Flash write failed: %s", flash_.err());
    }
    return true;
}

bool FailsafeBurn::check_invariant_sector() {
    log_printf("\nRead and verify Invariant Sector               - ");
    uint32_t raw = 0;
    if (!flash_.read4(0x24, &raw)) {
        log_printf("FAILED\n\n");
        return flash_failed();
    }
    if (be32_to_host(raw) != SIGNATURE) {
        log_printf("FAILED\n\n");
        return err_.fail("Flash has wrong signature in Invariant Sector (Expected %08x, got %08x).", SIGNATURE,
                         be32_to_host(raw));
    }
    std::vector<uint8_t> sector(s_);
    if (!flash_.read(0, sector.data(), s_)) {
        log_printf("FAILED\n\n");
        return flash_failed();
    }
    for (uint32_t off = 0; off < s_; off += 4) {
        const uint32_t in_image = image_word(off);
        const uint32_t in_flash = get_be32(sector.data() + off);
        // A zero word in the image also matches an erased word in flash; anything else ends the
        // comparison at the first difference.
        if (in_image == in_flash || (in_image == 0 && in_flash == 0xFFFFFFFF)) continue;
        log_printf("DIFF DETECTED\n\n");
        // Shown as the words lie in memory, as the boot code's own dump shows them.
        uint32_t image_raw, flash_raw;
        memcpy(&image_raw, image_.data() + off, 4);
        memcpy(&flash_raw, sector.data() + off, 4);
        printf(" Invariant sector mismatch. Address 0x%x  in image: 0x%08x, while in flash: 0x%08x\n\n", off, image_raw,
               flash_raw);
        printf(" The invariant sector can not be burnt in a failsafe manner.\n"
               " To force burn of the invariant sector, rerun with -nofs flag.\n");
        if (options_.skip_is) {
            printf(" You can also continue to update the FW without updating the invariant sector.\n"
                   " See the firmware release notes for more details.\n\n");
            return ask(" Do you want to continue  ? ", err_);
        }
        printf(" You can also update the FW without updating the invariant sector by\n"
               " specifying the -skip_is flag.\n"
               " See the firmware release notes for more details.\n\n");
        return err_.fail("Invariant sector mismatch");
    }
    log_printf("OK\n");
    return true;
}

// Fetches start, size and signature, the first 12 bytes of both pointer sectors. Validity rests on
// the signature word, and start and size stay 0 for an invalid sector. The closing OK is left to
// run, which prints it once at least one image is known to be valid.
bool FailsafeBurn::read_flash_ps() {
    log_printf("Read and verify PPS/SPS in flash               - ");
    for (int i = 0; i < 2; ++i) {
        uint8_t head[12];
        if (!flash_.read(ps_address(i), head, sizeof head)) {
            log_printf("FAILED\n\n");
            return flash_failed();
        }
        ps_[i].valid = get_be32(head + PS_SIG_OFFSET) == SIGNATURE;
        if (ps_[i].valid) {
            ps_[i].start = get_be32(head);
            ps_[i].size = get_be32(head + 4);
        }
    }
    return true;
}

// With no valid image there is nothing to preserve, so after the user's consent everything from
// sector 1 on is written in one go. The image buffer has blank signatures by then, so neither copy
// counts as valid until the two signature writes at the end.
bool FailsafeBurn::burn_both_invalid() {
    printf("\nBoth images (primary and secondary) are invalid in flash.\n");
    printf("The burning can't be failsafe, but it is harmless for host.\n");
    if (!ask("\n    Do you want to continue ? (y/n) [n] : ", err_)) return false;
    log_flush("Burn FW image without signatures - ");
    if (!write_with_progress(flash_, s_, image_.data() + s_, static_cast<uint32_t>(image_.size()) - s_,
                             options_.show_progress, err_)) {
        log_printf("FAILED\n\n");
        return false;
    }
    log_printf("\b\b\b\bOK  \n");
    log_printf("Restore right signatures         - ");
    if (!set_signature(0)) {
        log_printf("FAILED (PPS Signature)\n\n");
        return false;
    }
    if (!set_signature(1)) {
        log_printf("FAILED (SPS Signature)\n\n");
        return false;
    }
    log_printf("OK\n");
    return true;
}

// New data (unsigned) first, then its pointer sector (unsigned), then the
// signature: until the last step the flash's other image stays the bootable one.
bool FailsafeBurn::burn_image(const char* name, int ps, uint32_t source, uint32_t size, uint32_t destination) {
    const uint32_t n = ps_address(ps);
    log_flush(format_text("Burning %-9s FW image without signatures  - ", name).c_str());
    if (!invalidate(ps)) {
        log_printf("FAILED (Invalidating signature)\n\n");
        return false;
    }
    // Widened to 64 bits so that a large start plus size cannot wrap round and pass.
    if (uint64_t(source) + size > image_.size()) {
        log_printf("FAILED\n\n");
        return err_.fail("Invalid image: too small.");
    }
    if (!write_with_progress(flash_, destination, image_.data() + source, size, options_.show_progress, err_)) {
        log_printf("FAILED\n\n");
        return false;
    }
    log_printf("\b\b\b\bOK  \n");
    log_flush(format_text("Restoring %-9s signature                  - ", name).c_str());
    // The pointer sector is copied as the image holds it, start word included, so that word has to
    // agree with destination. Its signature is still 0xFFFFFFFF here.
    if (!write_pieces(n, image_.data() + n, s_)) {
        log_printf("FAILED\n\n");
        return false;
    }
    if (!set_signature(ps)) {
        log_printf("FAILED\n\n");
        return false;
    }
    log_printf("OK  \n");
    return true;
}

// Makes a second valid image out of the one at from: firmware goes to the place that belongs to
// to, then the adjusted pointer sector, then the signature. ps_[to] is updated at the end because
// single_burn goes on to decide by it.
bool FailsafeBurn::copy_image(int from, int to) {
    const bool progress = options_.show_progress;
    log_flush(format_text("Repairing: Copy %s image to %s     -", IMAGE_NAME[from], IMAGE_NAME[to]).c_str());
    log_flush(format_text("\b READ %s ", PS_NAME[from]).c_str());
    std::vector<uint8_t> ps(PS_SIZE);
    if (!flash_.read(ps_address(from), ps.data(), PS_SIZE, progress && !settings().quiet)) {
        log_printf("FAILED\n\n");
        return flash_failed();
    }
    erase_clear(format_text(" READ %s 100%%", PS_NAME[from]).c_str());
    const uint32_t signature = get_be32(ps.data() + PS_SIG_OFFSET);
    if (signature != SIGNATURE) {
        log_printf("FAILED\n\n");
        return err_.fail("Can't copy image. Pointer sector %d signature is bad (%08x).", from, signature);
    }
    const uint32_t start = get_be32(ps.data());
    const uint32_t size = get_be32(ps.data() + 4);
    const uint32_t destination = to == 0 ? 3 * s_ : secondary_location(s_, size);

    log_flush(" READ FW ");
    std::vector<uint8_t> fw(size);
    if (!flash_.read(start, fw.data(), size, progress && !settings().quiet)) {
        log_printf("FAILED\n\n");
        return flash_failed();
    }
    erase_clear(" READ FW 100%");
    log_flush("\b WRITE FW ");
    if (!write_with_progress(flash_, destination, fw.data(), size, progress, err_)) {
        log_printf("FAILED\n\n");
        return false;
    }
    erase_clear(" WRITE FW 100%");

    // The start word must change before the CRC is taken, and the CRC is taken while the real
    // signature is still in the buffer. Blanking the signature afterwards keeps the CRC right for
    // the sector as it will be once the signature is programmed.
    put_be32(ps.data(), destination);
    put_be32(ps.data() + PS_CRC_OFFSET, Crc16::of_bytes(ps.data(), PS_CRC_OFFSET));
    put_be32(ps.data() + PS_SIG_OFFSET, 0xFFFFFFFF);
    log_flush(format_text("\b WRITE %s ", PS_NAME[to]).c_str());
    if (!write_with_progress(flash_, ps_address(to), ps.data(), PS_SIZE, progress, err_)) {
        log_printf("FAILED\n\n");
        return false;
    }
    erase_clear(format_text(" WRITE %s 100%%", PS_NAME[to]).c_str());

    log_flush("\b SIGNATURE     ");
    if (!program_word(ps_address(to) + PS_SIG_OFFSET, signature)) {
        log_printf("FAILED\n\n");
        return false;
    }
    erase_clear(" SIGNATURE     ");
    log_printf(" OK       \n");
    ps_[to] = {true, destination, size};
    return true;
}

bool FailsafeBurn::dual_burn() {
    const uint32_t start0 = image_word(s_), size0 = image_word(s_ + 4);
    const uint32_t start1 = image_word(2 * s_), size1 = image_word(2 * s_ + 4);
    if (uint64_t(start0) + size0 > image_.size() || uint64_t(start1) + size1 > image_.size())
        return err_.fail("Invalid image: too small.");
    if (size0 != size1) return err_.fail("Invalid image: two FW images should be in a same size.");
    uint8_t raw[4];
    if (!flash_.read(s_ + 4, raw, 4)) {
        log_printf("FAILED\n\n");
        return flash_failed();
    }
    // A larger new primary could run into the old secondary, so the secondary is replaced first.
    // With 0x10000-byte sectors and an old size of 0x28000 the old secondary lies at 0x60000, and
    // a new primary of 0x38000 bytes at 0x30000 would end at 0x68000. Otherwise the primary goes
    // first, as the new secondary may start inside the old primary.
    if (get_be32(raw) < size0) {
        return burn_image("Secondary", 1, start1, size1, start1) && burn_image("Primary", 0, start0, size0, start0);
    }
    return burn_image("Primary", 0, start0, size0, start0) && burn_image("Secondary", 1, start1, size1, start1);
}

bool FailsafeBurn::single_burn() {
    const uint32_t new_start = image_word(s_);
    const uint32_t new_size = image_word(s_ + 4);
    if (!ps_[0].valid && ps_[1].valid) {
        // The first place is used if the new image ends below the valid secondary: 0x30000 +
        // 0x28000 = 0x58000 fits below 0x60000. A size of 0x38000 does not, so the old image is
        // copied down to the first place to free the space above.
        if (uint64_t(new_start) + new_size <= ps_[1].start) {
            if (!burn_image("first", 0, new_start, new_size, 3 * s_)) return false;
            if (!invalidate(1)) return false;
            return true;
        }
        if (!copy_image(1, 0)) return false;
    }
    // Also reached after the copy above, which has made both images valid. The secondary is given
    // up so that its place can take new data.
    if (ps_[0].valid && ps_[1].valid) {
        if (!invalidate(1)) {
            log_printf("FAILED\n");
            return false;
        }
        ps_[1].valid = false;
    }
    if (ps_[0].valid && !ps_[1].valid) {
        const uint32_t location = secondary_location(s_, new_size);
        // The new image goes behind the primary if it can start past the primary's end. For a
        // primary of 0x28000 bytes at 0x30000, ending at 0x58000, a new size of 0x20000 gives
        // 0x50000, which is too low; the old image is then copied to the second place and the new
        // one burned as first.
        if (uint64_t(location) >= uint64_t(ps_[0].start) + ps_[0].size) {
            return burn_image("second", 1, new_start, new_size, location) && invalidate(0);
        }
        return copy_image(0, 1) && burn_image("first", 0, new_start, new_size, 3 * s_) && invalidate(1);
    }
    log_printf("Bad flash state: Valid images = (%d,%d).\n", ps_[0].valid, ps_[1].valid);
    return err_.fail("Bad flash state: Valid images = (%d,%d).", ps_[0].valid, ps_[1].valid);
}

bool FailsafeBurn::run() {
    flash_.clear_error();
    // Sectors 0 to 2 of the image are read below, so it must hold at least three sectors; a sector
    // size of 0 would also break the division in secondary_location.
    if (s_ == 0 || image_.size() < 3 * uint64_t(s_)) {
        log_printf("FAILED\n\n");
        return err_.fail("Image is too small.");
    }
    if (!check_invariant_sector()) return false;

    for (int i = 0; i < 2; ++i) {
        const uint32_t sig = image_word(ps_address(i) + PS_SIG_OFFSET);
        if (sig != SIGNATURE)
            return err_.fail("Bad image file given: signature in %s is 0x%08x (should be 0x%08x)", PS_NAME[i], sig,
                             SIGNATURE);
    }
    signature_ = image_word(s_ + PS_SIG_OFFSET);
    // Blanks the signatures in the caller's buffer, not in a copy: burned pointer sectors stay
    // invalid until set_signature, and the same buffer would be refused as a bad image if passed
    // in again.
    for (int i = 0; i < 2; ++i) put_be32(image_.data() + ps_address(i) + PS_SIG_OFFSET, 0xFFFFFFFF);

    if (!read_flash_ps()) return false;
    if (!ps_[0].valid && !ps_[1].valid) return burn_both_invalid();
    log_printf("OK\n");

    if (!options_.single_image) {
        // One valid image is copied over the invalid one first, so that dual_burn starts with two
        // and can replace them one after the other.
        if (ps_[0].valid != ps_[1].valid) {
            log_printf("Reparable Error Detected.\n");
            if (!copy_image(ps_[0].valid ? 0 : 1, ps_[0].valid ? 1 : 0)) return false;
        }
        return dual_burn();
    }
    return single_burn();
}

}  // namespace

// Rounds the size up to whole sectors and adds the three in front of the firmware. With
// 0x10000-byte sectors a size of 0x28000 takes 3, so the result is 6 * 0x10000 = 0x60000. The
// sector size must not be 0.
uint32_t secondary_location(uint32_t sector_size, uint32_t size) {
    return sector_size * ((size + sector_size - 1) / sector_size + 3);
}

bool failsafe_burn(FlashDevice& flash, std::vector<uint8_t>& image, const FailsafeOptions& options, LastError& err) {
    return FailsafeBurn(flash, image, options, err).run();
}
