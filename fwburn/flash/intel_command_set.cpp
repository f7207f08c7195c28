/*
 * Programs and erases Intel-style parallel flash by writing command cycles and then polling the
 * status byte the chip returns in place of its data. The two write methods share the status,
 * ready-wait, erase and reset helpers; one sends single bytes, the other hands a program step and
 * a mismatch report to write_in_blocks, which drives them. After a command the chip keeps
 * answering with status, so a reset back to array reading has to come before data is read again.
 */
#include "fwburn/flash/intel_command_set.h"

#include <cstdio>
#include <cstring>

#include "common/be_words.h"
#include "common/sleep.h"
#include "devaccess/flash_commands.h"
#include "fwburn/flash/flash_messages.h"

namespace fwburn {

namespace {

constexpr uint8_t STATUS_READY = 0x80;
// Bits 1 to 5; they are looked at only once the ready bit is set.
constexpr uint8_t STATUS_ERRORS = 0x3E;
constexpr int ERASE_POLLS = 80;
// Eighty polls with 200 ms between them give one block about 16 seconds to erase.
constexpr uint64_t ERASE_POLL_MS = 200;
constexpr int BUFFER_REQUESTS = 20201;

}  // namespace

bool IntelCommandSet::reset() {
    if (!flash_.write_cycle(0x555, intel_cmd::READ_ARRAY)) return flash_.fail(fwburn_flash_msg::ERR_INTEL_RESET);
    return true;
}

bool IntelCommandSet::read_status(uint32_t address, uint8_t& status) {
    uint32_t word = 0;
    if (!flash_.read4(address & ~3u, &word)) return false;
    // read4 leaves the word as it lies in memory, so index 0 is the byte at the lowest address on
    // a host of either byte order.
    status = reinterpret_cast<const uint8_t*>(&word)[0];
    return true;
}

bool IntelCommandSet::wait_ready(uint32_t address, uint8_t& status, const char* timeout_text, bool reset_on_timeout) {
    bool timed_out = false;
    const bool ok = poll_program(
        [&] {
            if (!read_status(address, status)) return Poll::FAILED;
            return (status & STATUS_READY) ? Poll::DONE : Poll::AGAIN;
        },
        timed_out);
    // Only a timeout gets the caller's text and the optional reset; a failed status read returns
    // false through ok and keeps the error it left.
    if (timed_out) {
        if (reset_on_timeout) reset();
        return flash_.fail("%s", timeout_text);
    }
    return ok;
}

bool IntelCommandSet::erase_sector(uint32_t address) {
    if (flash_.options().no_erase) return true;
    for (uint32_t block : erase_blocks(address))
        if (!erase_block(block)) return false;
    return true;
}

bool IntelCommandSet::erase_block(uint32_t address) {
    if (!flash_.write_cycle(address, intel_cmd::BLOCK_ERASE) || !flash_.write_cycle(address, intel_cmd::CONFIRM))
        return false;
    sleep_ms(ERASE_POLL_MS);
    for (int i = 0; i < ERASE_POLLS; ++i) {
        uint8_t status = 0;
        if (!read_status(address, status)) return false;
        // The pause comes between the read and the test, so even a block that is ready at the
        // first poll costs a second 200 ms.
        sleep_ms(ERASE_POLL_MS);
        if (status & STATUS_READY) {
            if (status & STATUS_ERRORS)
                return flash_.fail(fwburn_flash_msg::ERR_INTEL_ERASE_STATUS, status & STATUS_ERRORS);
            return reset();
        }
    }
    return flash_.fail(fwburn_flash_msg::ERR_ERASE_TIMEOUT);
}

bool IntelByteCommandSet::write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) {
    if (address & 3) return flash_.fail(fwburn_flash_msg::ERR_ADDRESS_ALIGN);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t at = address + i;
        if (!flash_.set_bank_for(at)) return false;
        // This runs before the 0xFF skip below, so blank data and no_burn runs still reach the
        // erase step.
        if (!no_erase && !erase_on_entry(at)) return false;
        // Erased NOR flash already reads 0xFF and programming can only clear bits, so a 0xFF byte
        // needs no cycle.
        if (flash_.options().no_burn || bytes[i] == 0xFF) continue;
        if (!flash_.write_cycle(at, intel_cmd::PROGRAM) || !flash_.write_cycle(at, bytes[i])) return false;
        uint8_t status = 0;
        if (!wait_ready(at, status, fwburn_flash_msg::ERR_INTEL_WRITE_TIMEOUT, false)) return false;
        if (status & STATUS_ERRORS) return flash_.fail(fwburn_flash_msg::ERR_INTEL_WRITE_STATUS);
        if (no_verify) continue;
        uint32_t word = 0;
        // Without this reset the read would return status instead of the programmed byte. For at =
        // 0x1002 the word comes from 0x1000 and the byte compared is index 2.
        if (!reset() || !flash_.read4(at & ~3u, &word)) return false;
        const uint8_t actual = reinterpret_cast<const uint8_t*>(&word)[at & 3];
        if (actual != bytes[i]) {
            flash_.output().print(fwburn_flash_msg::INTEL_BYTE_MISMATCH, at, bytes[i], actual, be32_to_host(word));
            return flash_.fail(fwburn_flash_msg::ERR_VERIFY);
        }
    }
    // With no_verify, or when the verify was skipped, this is what returns the chip to array
    // reading.
    return reset();
}

bool IntelBufferedCommandSet::write(uint32_t address, const void* data, uint32_t length, bool no_erase,
                                    bool no_verify) {
    if (address & 3) return flash_.fail(fwburn_flash_msg::ERR_ADDRESS_ALIGN);
    const uint32_t size = flash_.geometry().write_buffer_size;
    auto program = [&](uint32_t base, const uint8_t* block) {
        uint8_t status = 0;
        // Each try repeats the buffer request and reads the status again, until the chip reports a
        // free buffer or the tries run out.
        for (int tries = 0;; ++tries) {
            if (tries == BUFFER_REQUESTS) {
                reset();
                return flash_.fail(fwburn_flash_msg::ERR_BUFFER_NOT_READY);
            }
            if (!flash_.write_cycle(base, intel_cmd::BUFFERED_PROGRAM) || !read_status(base, status)) return false;
            if (status & STATUS_READY) break;
        }
        if (status & STATUS_ERRORS) return flash_.fail(fwburn_flash_msg::ERR_BUFFER_ERROR);
        // The chip expects the byte count less one: a 32-byte buffer sends 31. Exactly that many
        // data cycles must follow before the confirm starts programming.
        if (!flash_.write_cycle(base, uint8_t(size - 1))) return false;
        for (uint32_t k = 0; k < size; ++k)
            if (!flash_.write_cycle(base + k, block[k])) return false;
        return flash_.write_cycle(base, intel_cmd::CONFIRM) &&
               wait_ready(base, status, fwburn_flash_msg::ERR_BUFFER_STATUS_TIMEOUT, true);
    };
    auto mismatch = [&](uint32_t at, uint8_t expected, uint8_t actual) {
        return flash_.fail(fwburn_flash_msg::ERR_BUFFER_VERIFY, at, expected, actual);
    };
    return write_in_blocks(address, data, length, size, no_erase, no_verify, flash_.options().no_burn, program, mismatch);
}

}  // namespace fwburn
