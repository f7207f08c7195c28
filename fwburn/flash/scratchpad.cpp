/*
 * Hands single words to the firmware through two adjacent CR-space words, command first and data
 * second, then polls the command word until the firmware has taken it.
 */
#include "fwburn/flash/scratchpad.h"

#include "common/be_words.h"
#include "common/numbers.h"
#include "fwburn/flash/flash_messages.h"

namespace fwburn {

namespace {

constexpr uint32_t GATEWAY_ADDR_MASK = 0x7FFFF;
constexpr uint32_t SCRATCHPAD_WRITE = 0x40180000;
constexpr int SCRATCHPAD_POLLS = 5000;

}  // namespace

void Scratchpad::configure(const char* address_text, MessageSink& out) {
    // Cleared first, so a missing or malformed address leaves the scratchpad off; bad syntax is
    // printed but not returned as a failure.
    enabled_ = false;
    address_ = 0;
    if (!address_text) return;
    uint32_t address = 0;
    if (parse_u32(address_text, address)) {
        out.print(fwburn_flash_msg::SCRATCHPAD_ON, address);
        address_ = address;
        enabled_ = true;
    } else {
        out.print(fwburn_flash_msg::SCRATCHPAD_SYNTAX, address_text);
    }
}

bool Scratchpad::write(FlashDevice& flash, uint32_t address, const uint8_t* bytes) {
    // The data word goes first because the command word starts the work. Address 0x12340 gives the
    // command 0x40192340.
    if (!flash.cr_write(address_ + 4, get_be32(bytes)) ||
        !flash.cr_write(address_, (address & GATEWAY_ADDR_MASK) | SCRATCHPAD_WRITE))
        return false;
    for (int i = 0; i < SCRATCHPAD_POLLS; ++i) {
        uint32_t v = 0;
        if (!flash.cr_read(address_, v)) return false;
        // Done means the top three bits are clear; the command itself sets bit 30, so a pending
        // one never passes.
        if (v <= 0x1FFFFFFF) return true;
    }
    return flash.fail(fwburn_flash_msg::ERR_SCRATCHPAD_TIMEOUT, address);
}

}  // namespace fwburn
