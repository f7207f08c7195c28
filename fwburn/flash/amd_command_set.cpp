/*
 * Programs and erases flash parts that take AMD-style command cycles. write walks the data, erases
 * a sector on entering it, programs single bytes or, through the scratchpad, whole words, and
 * polls until the data reads back; erase_sector in turn uses write to zero a word before the
 * erase. Unlock bypass is a mode of the part, so write enters it at the start, steps out around an
 * erase and leaves it at the end.
 */
#include "fwburn/flash/amd_command_set.h"

#include <cstring>

#include "common/sleep.h"
#include "devaccess/flash_commands.h"
#include "fwburn/flash/flash_messages.h"

namespace fwburn {

namespace {

// 80 polls of 200 ms allow about 16 seconds per block.
constexpr int ERASE_POLLS = 80;
constexpr uint64_t ERASE_POLL_MS = 200;

}  // namespace

AmdCommandSet::AmdCommandSet(FlashDevice& flash, Scratchpad& scratchpad)
    : ErasingCommandSet(flash), cfi_(flash), scratchpad_(scratchpad) {}

AmdCommandSet::Unlock AmdCommandSet::unlock_addresses() const {
    return cfi_.options().byte_mode ? Unlock{0xAAA, 0x555} : Unlock{0x555, 0x2AA};
}

bool AmdCommandSet::reset() {
    if (!cfi_.write_cycle(0x555, amd_cmd::RESET))
        return cfi_.fail(fwburn_flash_msg::ERR_AMD_RESET, std::string(cfi_.err()).c_str());
    return true;
}

bool AmdCommandSet::enter_bypass() {
    const Unlock u = unlock_addresses();
    if (!cfi_.write_cycle(u.first, amd_cmd::UNLOCK1) || !cfi_.write_cycle(u.second, amd_cmd::UNLOCK2) || !cfi_.write_cycle(u.first, amd_cmd::UNLOCK_BYPASS))
        return cfi_.fail(fwburn_flash_msg::ERR_UNLOCK_BYPASS);
    return true;
}

bool AmdCommandSet::leave_bypass() {
    const Unlock u = unlock_addresses();
    if (!cfi_.write_cycle(u.first, amd_cmd::LEAVE_BYPASS) || !cfi_.write_cycle(u.second, amd_cmd::UNBYPASS_CONFIRM))
        return cfi_.fail(fwburn_flash_msg::ERR_RELOCK_BYPASS);
    return true;
}

bool AmdCommandSet::program_byte(uint32_t address, uint8_t byte, bool bypass) {
    const Unlock u = unlock_addresses();
    // In unlock bypass the program command is the lone 0xA0: an unlock cycle
    // there is no command, and some parts leave bypass on it and drop the byte.
    if (!bypass && (!cfi_.write_cycle(u.first, amd_cmd::UNLOCK1) || !cfi_.write_cycle(u.second, amd_cmd::UNLOCK2))) return false;
    return cfi_.write_cycle(u.first, amd_cmd::PROGRAM) && cfi_.write_cycle(address, byte);
}

// Reads the aligned word around address and compares count bytes inside it: for 0x1002 that is the
// word at 0x1000, from byte 2 on. The offset plus count must not exceed 4. With no_verify one
// successful read is enough.
bool AmdCommandSet::wait_programmed(uint32_t address, const uint8_t* expected, uint32_t count, bool no_verify) {
    const uint32_t word_address = address & ~3u;
    const uint32_t offset = address & 3;
    bool timed_out = false;
    const bool ok = poll_program(
        [&] {
            uint32_t word = 0;
            if (!cfi_.read4(word_address, &word)) return Poll::FAILED;
            if (no_verify) return Poll::DONE;
            return memcmp(reinterpret_cast<const uint8_t*>(&word) + offset, expected, count) == 0 ? Poll::DONE
                                                                                                   : Poll::AGAIN;
        },
        timed_out);
    if (timed_out) return cfi_.fail(fwburn_flash_msg::ERR_AMD_NOT_STABLE);
    return ok;
}

bool AmdCommandSet::write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) {
    if (address & 3) return cfi_.fail(fwburn_flash_msg::ERR_ADDRESS_ALIGN);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const bool bypass = cfi_.options().unlock_bypass;
    if (bypass && !enter_bypass()) return false;

    for (uint32_t i = 0; i < length;) {
        const uint32_t at = address + i;
        if (!cfi_.set_bank_for(at)) return false;
        if (!no_erase && entering_new_sector(at)) {
            // A part in unlock bypass takes no erase sequence.
            if (bypass && !leave_bypass()) return false;
            if (!erase_on_entry(at)) return false;
            if (bypass && !enter_bypass()) return false;
        }
        // no_burn skips the programming but not the erase handling above.
        if (cfi_.options().no_burn) {
            ++i;
            continue;
        }
        if (scratchpad_.enabled()) {
            // The scratchpad programs whole words; bytes past the data stay
            // 0xFF, which programming leaves untouched.
            uint8_t word[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            // For 6 bytes of data the second word holds bytes 4 and 5 followed by 0xFF 0xFF.
            memcpy(word, bytes + i, length - i < 4 ? length - i : 4);
            if (!scratchpad_.write(cfi_, at, word) || !wait_programmed(at, word, 4, no_verify)) return false;
            i += 4;
            continue;
        }
        // Programming can only clear bits, so a 0xFF byte would change nothing and is skipped,
        // along with its check.
        if (bytes[i] != 0xFF) {
            if (!program_byte(at, bytes[i], bypass) || !wait_programmed(at, bytes + i, 1, no_verify)) return false;
        }
        ++i;
    }
    return !bypass || leave_bypass();
}

// address must be a multiple of 4, or the write below refuses it.
bool AmdCommandSet::erase_sector(uint32_t address) {
    if (cfi_.options().no_erase) return true;
    static const uint8_t ZEROES[4] = {0, 0, 0, 0};
    // Zeroing the word first keeps the poll below from taking an already blank word for a finished
    // erase when address is the word polled. Passing no_erase as true matters, as write could
    // otherwise ask for an erase again. On success write has also left unlock bypass, which the
    // erase cycles need.
    if (!write(address, ZEROES, 4, true, false)) return false;

    const Unlock u = unlock_addresses();
    for (uint32_t block : erase_blocks(address)) {
        if (!cfi_.write_cycle(u.first, amd_cmd::UNLOCK1) || !cfi_.write_cycle(u.second, amd_cmd::UNLOCK2) ||
            !cfi_.write_cycle(u.first, amd_cmd::ERASE_SETUP) || !cfi_.write_cycle(u.first, amd_cmd::UNLOCK1) ||
            !cfi_.write_cycle(u.second, amd_cmd::UNLOCK2) || !cfi_.write_cycle(block, amd_cmd::SECTOR_ERASE))
            return false;
        bool erased = false;
        for (int i = 0; i < ERASE_POLLS && !erased; ++i) {
            uint32_t word = 0;
            if (!cfi_.read4(block & ~3u, &word)) return false;
            // The word is judged after the pause, so even an erase that is already finished costs
            // one 200 ms wait.
            sleep_ms(ERASE_POLL_MS);
            erased = word == 0xFFFFFFFF;
        }
        if (!erased) return cfi_.fail(fwburn_flash_msg::ERR_ERASE_TIMEOUT);
    }
    return true;
}

}  // namespace fwburn
