// Intel-style command set (CFI primary command set 1), byte-wide parts:
// - commands are taken at any address: 0xFF read array, 0x98 query, 0x90
//   identifier, 0x70 read status, 0x50 clear status, 0x40/0x10 program the next
//   written byte, 0x20 + 0xD0 erase the block of the address, 0xE8 buffered
//   program (parts with a write buffer only);
// - after a program or erase command the part stays in status mode: every read
//   returns the status register, bit 7 clear while the operation runs for a few
//   polls; it reads the array again only after 0xFF;
// - buffered program: 0xE8 at the block (status bit 7 = buffer available), the
//   byte count minus one (at most the buffer size), the bytes (all inside one
//   buffer-aligned window), then 0xD0; a count above the buffer, an address
//   outside the window or a missing 0xD0 is a command sequence error;
// - errors set status bits 4 and 5 (sequence error), which stay until 0x50.
#include "sim/cfi_chip.h"

#include "devaccess/flash_commands.h"

namespace sim::cfi {

namespace {

constexpr uint32_t SR_READY = 0x80;
constexpr uint32_t SR_SEQUENCE_ERROR = 0x30;

void sequence_error(CfiChipState& s) {
    s.status |= SR_SEQUENCE_ERROR;
    s.mode = CFI_STATUS;
}

void set_busy(CfiChipState& s, uint32_t polls, uint32_t kind) {
    s.mode = CFI_STATUS;
    s.busy_polls = polls;
    s.busy_kind = kind;
    s.status &= ~SR_READY;
}

}  // namespace

void intel_write(Device& d, uint32_t address, uint8_t data) {
    const ChipInfo& chip = *d.chip();
    CfiChipState& s = d.state().v.cfi;
    if (s.busy_polls > 0) return;

    switch (s.mode) {
    case CFI_PROGRAM:
        program_bytes(d, address, &data, nullptr, 1);
        set_busy(s, PROGRAM_POLLS, 1);
        return;
    case CFI_ERASE_CONFIRM:
        if (data == intel_cmd::CONFIRM && (address / chip.regions[0].size) == (s.buffer_start / chip.regions[0].size)) {
            erase_sector(d, s.buffer_start);
            set_busy(s, ERASE_POLLS, 2);
        } else {
            sequence_error(s);
        }
        return;
    case CFI_BUFFER_COUNT: {
        const uint32_t count = uint32_t(data) + 1;
        if (count > chip.write_buffer) {
            sequence_error(s);
            return;
        }
        s.buffer_left = count;
        s.buffer_count = 0;
        s.mode = CFI_BUFFER_DATA;
        return;
    }
    case CFI_BUFFER_DATA: {
        const uint32_t window = ~(chip.write_buffer - 1);
        if ((address & window) != (s.buffer_start & window) || s.buffer_count >= 64) {
            sequence_error(s);
            return;
        }
        s.buffer_addr[s.buffer_count] = address;
        s.buffer_data[s.buffer_count] = data;
        ++s.buffer_count;
        if (--s.buffer_left == 0) s.mode = CFI_BUFFER_CONFIRM;
        return;
    }
    case CFI_BUFFER_CONFIRM:
        if (data == intel_cmd::CONFIRM) {
            program_bytes(d, 0, s.buffer_data, s.buffer_addr, s.buffer_count > 64 ? 64 : s.buffer_count);
            set_busy(s, PROGRAM_POLLS, 1);
        } else {
            sequence_error(s);
        }
        return;
    default:
        break;
    }
    switch (data) {
    case intel_cmd::READ_ARRAY: s.mode = CFI_READ_ARRAY; break;
    case intel_cmd::READ_QUERY: s.mode = CFI_QUERY; break;
    case intel_cmd::READ_IDENTIFIER: s.mode = CFI_AUTOSELECT; break;
    case intel_cmd::READ_STATUS: s.mode = CFI_STATUS; break;
    case intel_cmd::CLEAR_STATUS: s.status &= ~0x3Eu; break;
    case intel_cmd::PROGRAM:
    case intel_cmd::PROGRAM_ALT: s.mode = CFI_PROGRAM; break;
    case intel_cmd::BLOCK_ERASE:
        s.mode = CFI_ERASE_CONFIRM;
        s.buffer_start = address;
        break;
    case intel_cmd::BUFFERED_PROGRAM:
        if (chip.write_buffer == 0) break;
        s.mode = CFI_BUFFER_COUNT;
        s.buffer_start = address;
        break;
    default: break;
    }
}

}  // namespace sim::cfi
