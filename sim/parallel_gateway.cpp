// The parallel flash gateway of the 23108/25208 adapters:
// - 0xF01A4 bits 0-18 carry the flash address inside the 512 KB bank, bit 30
//   starts a write cycle of the byte in bits 31-24 of 0xF01A8, bit 29 a read of
//   the 32-bit word at the address into 0xF01A8 (lowest address in bits 31-24);
// - the upper address lines come from the GPIO bank lines at the moment of the
//   cycle;
// - the command bits read back set until the cycle is done (one poll); the data
//   register shows a read's result only then, and a new command written while
//   busy is lost;
// - the scratchpad (0xF0C00, data word at 0xF0C04) is a firmware helper: writing
//   (address AND 0x7FFFF) OR 0x40180000 programs the data word at that address
//   of the current bank; the command word reads above 0x1FFFFFFF until done;
// - the chip behind it is a catalogue part, or a peer flash model in QEMU that
//   takes the same cycles at its base address plus the chip address. The
//   scratchpad helper drives only catalogue parts.
#include <cerrno>

#include "sim/cfi_chip.h"
#include "sim/gateways.h"

namespace sim::gateways {

namespace {

constexpr uint32_t BUSY_BITS = 0xE0000000;
constexpr uint32_t READ_BIT = 0x20000000;
constexpr uint32_t WRITE_BIT = 0x40000000;
constexpr uint32_t GATEWAY_POLLS = 1;
constexpr uint32_t SCRATCHPAD_POLLS = 2;
constexpr uint32_t SCRATCHPAD_PROGRAM = 0x40180000;

uint32_t chip_address(Device& d, uint32_t value) { return (d.parallel_bank() << 19) | (value & 0x7FFFF); }

bool chip_write(Device& d, uint32_t address, uint8_t data) {
    if (!d.has_flash_peer()) {
        cfi::write_cycle(d, address, data);
        return true;
    }
    QtestPeer* peer = d.flash_peer();
    return peer && peer->write_byte(d.config().flash_peer.base + address, data);
}

bool chip_read(Device& d, uint32_t address, uint32_t& word) {
    if (!d.has_flash_peer()) {
        word = cfi::read_word(d, address);
        return true;
    }
    QtestPeer* peer = d.flash_peer();
    return peer && peer->read_word(d.config().flash_peer.base + address, word);
}

}  // namespace

uint32_t parallel_read_cmd(Device& d) {
    ParallelGatewayState& g = d.state().v.parallel_gateway;
    uint32_t& reg = d.reg(cr::PAR_GW_CMD);
    const uint32_t value = reg;
    if (d.state().faults.gateway_stuck) return value | READ_BIT;
    if (g.busy_polls > 0 && --g.busy_polls == 0) {
        reg &= ~BUSY_BITS;
        if (g.pending_read) d.reg(cr::PAR_GW_DATA) = g.pending_data;
        g.pending_read = 0;
    }
    return value;
}

int parallel_write_cmd(Device& d, uint32_t value) {
    ParallelGatewayState& g = d.state().v.parallel_gateway;
    if (g.busy_polls > 0) return 0;
    uint32_t& reg = d.reg(cr::PAR_GW_CMD);
    if (d.state().faults.gateway_stuck) {
        reg = value | READ_BIT;
        return 0;
    }
    const uint32_t command = value & BUSY_BITS;
    if (command == WRITE_BIT) {
        if (!chip_write(d, chip_address(d, value), uint8_t(d.reg(cr::PAR_GW_DATA) >> 24))) return ENOTCONN;
        reg = value;
        g.busy_polls = GATEWAY_POLLS;
    } else if (command == READ_BIT) {
        uint32_t word = 0;
        if (!chip_read(d, chip_address(d, value), word)) return ENOTCONN;
        reg = value;
        g.pending_data = word;
        g.pending_read = 1;
        g.busy_polls = GATEWAY_POLLS;
    } else {
        reg = value & ~BUSY_BITS;  // no valid command: nothing starts
    }
    return 0;
}

uint32_t scratchpad_read(Device& d) {
    ScratchpadState& s = d.state().v.scratchpad;
    uint32_t& reg = d.reg(cr::SCRATCHPAD);
    const uint32_t value = reg;
    if (d.state().faults.gateway_stuck) return value | WRITE_BIT;
    if (s.busy_polls > 0 && --s.busy_polls == 0) reg &= ~BUSY_BITS;
    return value;
}

void scratchpad_write(Device& d, uint32_t value) {
    ScratchpadState& s = d.state().v.scratchpad;
    if (s.busy_polls > 0) return;
    uint32_t& reg = d.reg(cr::SCRATCHPAD);
    reg = value;
    if ((value & 0xFFF80000) != SCRATCHPAD_PROGRAM) return;  // the firmware ignores anything else
    if (d.state().faults.gateway_stuck) return;
    const ChipInfo* chip = d.chip();
    if (chip && chip->style != ChipStyle::SPI) {
        const uint32_t word = d.reg(cr::SCRATCHPAD + 4);
        const uint8_t bytes[4] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
        cfi::program_bytes(d, chip_address(d, value) & ~3u, bytes, nullptr, 4);
    }
    s.busy_polls = SCRATCHPAD_POLLS;
}

}  // namespace sim::gateways
