// A serial I2C EEPROM with two address bytes and 32-byte pages, as the
// datasheets of the 8 KB to 64 KB parts describe it:
// - a write phase starts with the two address bytes (high first); address bits
//   beyond the part's size are ignored;
// - data bytes go into a page latch; the address counter wraps inside the
//   32-byte page, so a write running past the page end overwrites its start;
// - the page is written only at STOP; a repeated START abandons the latch;
// - reads continue from the address counter and wrap at the end of the part;
// - a byte write replaces the byte (the part erases before it programs).
#include <cstring>

#include "sim/device.h"
#include "sim/i2c_bus.h"

namespace sim::eeprom_chip {

namespace {

constexpr uint32_t PAGE = 32;

EepromChipState& state_of(Device& d, int index) { return d.state().v.eeprom[index]; }

void drop_latch(EepromChipState& s) {
    s.latched = 0;
    memset(s.latch_valid, 0, sizeof(s.latch_valid));
}

}  // namespace

void start(Device& d, int index, bool read) {
    EepromChipState& s = state_of(d, index);
    drop_latch(s);
    if (!read) s.address_bytes = 0;
}

void write_byte(Device& d, int index, uint8_t byte) {
    EepromChipState& s = state_of(d, index);
    const uint32_t mask = d.config().eeproms[index].size - 1;
    if (s.address_bytes < 2) {
        s.pointer = s.address_bytes == 0 ? (uint32_t(byte) << 8) : ((s.pointer & 0xFF00) | byte);
        s.pointer &= mask;
        ++s.address_bytes;
        if (s.address_bytes == 2) s.page_base = s.pointer & ~(PAGE - 1);
        return;
    }
    const uint32_t slot = s.pointer & (PAGE - 1);
    s.latch[slot] = byte;
    s.latch_valid[slot] = 1;
    ++s.latched;
    s.pointer = (s.pointer & ~(PAGE - 1)) | ((s.pointer + 1) & (PAGE - 1));
}

uint8_t read_byte(Device& d, int index) {
    EepromChipState& s = state_of(d, index);
    const uint32_t mask = d.config().eeproms[index].size - 1;
    s.pointer &= mask;
    const uint8_t byte = d.eeprom(index)[s.pointer];
    s.pointer = (s.pointer + 1) & mask;
    return byte;
}

void stop(Device& d, int index) {
    EepromChipState& s = state_of(d, index);
    if (s.latched == 0 || s.address_bytes < 2) {
        drop_latch(s);
        return;
    }
    const uint32_t base = s.page_base & (d.config().eeproms[index].size - 1) & ~(PAGE - 1);
    uint8_t* page = d.eeprom(index) + base;
    // A power cut during the write cycle leaves only the first half of the page written.
    const uint32_t limit = d.begin_mutation(false) ? PAGE : PAGE / 2;
    for (uint32_t i = 0; i < limit; ++i)
        if (s.latch_valid[i]) page[i] = s.latch[i];
    drop_latch(s);
}

void abandon(Device& d, int index) { drop_latch(state_of(d, index)); }

}  // namespace sim::eeprom_chip
