// AMD-style command set (CFI primary command set 2):
// - commands are recognised only after the unlock cycles (0x555, 0xAA),
//   (0x2AA, 0x55) at the unlock addresses of the bus width: a byte-wide part
//   decodes address bits 0-10; an x16 part in byte mode decodes bits 0-11 and
//   expects 0xAAA/0x555;
// - 0xA0 programs the next written byte, 0x80 + a second unlock + 0x30 erases the
//   sector of the address (0x10 at the unlock address erases the chip), 0x90
//   enters autoselect, 0x20 enters unlock bypass, 0x98 at word address 0x55
//   enters the CFI query (byte address 0xAA on an x16 part in byte mode, which
//   decodes 0x55 as word 0x2A and ignores it); 0xF0 returns to read-array mode;
// - in unlock bypass only 0xA0 (program), 0x80/0x30 (erase) and 0x90/0x00 (leave)
//   are understood;
// - a cycle that breaks a sequence returns the chip to read-array mode;
// - while programming or erasing, writes are ignored and reads return data
//   polling status: DQ7 the complement of the programmed bit 7 (0 while
//   erasing), DQ6 toggling on every read, DQ3 set during erase.
#include "sim/cfi_chip.h"

#include "devaccess/flash_commands.h"

namespace sim::cfi {

namespace {

void reset_sequence(CfiChipState& s) {
    s.unlock_cycle = 0;
    s.erase_armed = 0;
}

void start_program(Device& d, CfiChipState& s, uint32_t address, uint8_t data) {
    program_bytes(d, address, &data, nullptr, 1);
    s.busy_polls = PROGRAM_POLLS;
    s.busy_kind = 1;
    s.busy_byte = data;
}

void start_erase(Device& d, CfiChipState& s, uint32_t address, bool whole_chip) {
    if (whole_chip) erase_chip(d);
    else erase_sector(d, address);
    s.busy_polls = ERASE_POLLS;
    s.busy_kind = 2;
}

void bypass_write(Device& d, CfiChipState& s, uint32_t address, uint8_t data) {
    switch (s.unlock_cycle) {
    case 0:
        if (data == amd_cmd::PROGRAM) s.mode = CFI_PROGRAM;
        else if (data == amd_cmd::LEAVE_BYPASS) s.unlock_cycle = 1;
        else if (data == amd_cmd::ERASE_SETUP) s.unlock_cycle = 2;
        return;
    case 1:
        if (data == amd_cmd::UNBYPASS_CONFIRM) s.bypass = 0;
        s.unlock_cycle = 0;
        return;
    default:
        if (data == amd_cmd::SECTOR_ERASE) start_erase(d, s, address, false);
        else if (data == amd_cmd::CHIP_ERASE) start_erase(d, s, address, true);
        s.unlock_cycle = 0;
        return;
    }
}

}  // namespace

uint8_t amd_busy_status(CfiChipState& s) {
    const uint8_t toggle = s.toggle ? 0x40 : 0x00;
    if (s.busy_kind == 2) return uint8_t(0x08 | toggle);
    return uint8_t((~s.busy_byte & 0x80) | toggle);
}

void amd_write(Device& d, uint32_t address, uint8_t data) {
    const ChipInfo& chip = *d.chip();
    CfiChipState& s = d.state().v.cfi;
    if (s.busy_polls > 0) return;

    const bool byte_mode_x16 = chip.stride == 2;
    const uint32_t decoded = address & (byte_mode_x16 ? 0xFFF : 0x7FF);
    const uint32_t unlock1 = byte_mode_x16 ? 0xAAA : 0x555;
    const uint32_t unlock2 = byte_mode_x16 ? 0x555 : 0x2AA;

    if (s.mode == CFI_PROGRAM) {
        s.mode = CFI_READ_ARRAY;
        start_program(d, s, address, data);
        return;
    }
    if (s.mode == CFI_QUERY || s.mode == CFI_AUTOSELECT) {
        if (data == amd_cmd::RESET) {
            s.mode = CFI_READ_ARRAY;
            reset_sequence(s);
        }
        return;
    }
    if (s.bypass) {
        bypass_write(d, s, address, data);
        return;
    }
    if (data == amd_cmd::RESET) {
        reset_sequence(s);
        return;
    }
    if (data == amd_cmd::CFI_QUERY && decoded == (byte_mode_x16 ? 0xAAu : 0x55u)) {
        s.mode = CFI_QUERY;
        reset_sequence(s);
        return;
    }
    switch (s.unlock_cycle) {
    case 0:
        if (decoded == unlock1 && data == amd_cmd::UNLOCK1) s.unlock_cycle = 1;
        else reset_sequence(s);
        return;
    case 1:
        if (decoded == unlock2 && data == amd_cmd::UNLOCK2) s.unlock_cycle = 2;
        else reset_sequence(s);
        return;
    default:
        break;
    }
    // Third (or sixth) cycle: the command itself.
    s.unlock_cycle = 0;
    if (s.erase_armed) {
        s.erase_armed = 0;
        if (data == amd_cmd::SECTOR_ERASE) start_erase(d, s, address, false);
        else if (data == amd_cmd::CHIP_ERASE && decoded == unlock1) start_erase(d, s, address, true);
        return;
    }
    if (decoded != unlock1) return;
    switch (data) {
    case amd_cmd::PROGRAM: s.mode = CFI_PROGRAM; break;
    case amd_cmd::ERASE_SETUP: s.erase_armed = 1; break;
    case amd_cmd::AUTOSELECT: s.mode = CFI_AUTOSELECT; break;
    case amd_cmd::UNLOCK_BYPASS: s.bypass = 1; break;
    default: break;
    }
}

}  // namespace sim::cfi
