// An SPI NOR flash (25-series command set) as its datasheet describes it:
// - 0xAB releases from deep power-down and answers, after three dummy bytes,
//   the electronic signature (0x10 = 128 KB ... 0x15 = 4 MB), repeated;
// - 0x05 reads the status register: bit 0 write in progress, bit 1 write enable latch;
// - 0x06 / 0x04 set / clear the write enable latch; program and erase are
//   ignored unless it is set, and clear it;
// - 0x03 reads from a 3-byte address on, wrapping at the end of the device;
// - 0x02 page program: the address counter wraps inside the 256-byte page, the
//   bytes are programmed (bits only cleared) when CS rises;
// - 0xD8 erases the 64 KB sector of the address, 0xC7/0x60 the whole device;
// - while a program or erase runs (a few status polls) every instruction but
//   status read is ignored;
// - instructions must end on the byte boundary their datasheet gives (no data
//   for WREN, exactly an address for sector erase), else they are ignored.
#include "sim/spi_chip.h"

#include "devaccess/flash_commands.h"

#include <cstring>

namespace sim::spi {

namespace {

constexpr uint32_t SECTOR = 0x10000;

uint32_t address_of(const uint8_t* tx) { return (uint32_t(tx[1]) << 16) | (uint32_t(tx[2]) << 8) | tx[3]; }

void page_program(Device& d, SpiChipState& s, uint8_t* mem, uint32_t size, const uint8_t* tx, int tx_len) {
    const uint32_t address = address_of(tx) & (size - 1);
    const uint32_t page = address & ~(PAGE_SIZE - 1);
    uint8_t latch[PAGE_SIZE];
    bool used[PAGE_SIZE] = {};
    uint32_t offset = address & (PAGE_SIZE - 1);
    for (int i = 4; i < tx_len; ++i) {
        latch[offset] = tx[i];
        used[offset] = true;
        offset = (offset + 1) & (PAGE_SIZE - 1);
    }
    const bool whole = d.begin_mutation(false);
    uint32_t done = 0;
    const uint32_t sent = uint32_t(tx_len - 4) < PAGE_SIZE ? uint32_t(tx_len - 4) : PAGE_SIZE;
    for (uint32_t i = 0; i < PAGE_SIZE; ++i) {
        if (!used[i]) continue;
        if (!whole && done >= sent / 2) break;
        mem[page + i] &= latch[i];
        ++done;
    }
    s.write_enabled = 0;
    s.busy_polls = PROGRAM_POLLS;
}

void erase(Device& d, SpiChipState& s, uint8_t* mem, uint32_t start, uint32_t length) {
    const bool whole = d.begin_mutation(true);
    memset(mem + start, 0xFF, whole ? length : length / 2);
    s.write_enabled = 0;
    s.busy_polls = ERASE_POLLS;
}

}  // namespace

void transaction(Device& d, uint32_t cs, const uint8_t* tx, int tx_len, uint8_t* rx, int rx_len) {
    memset(rx, 0xFF, size_t(rx_len));
    const ChipInfo* chip = d.chip();
    if (!chip || chip->style != ChipStyle::SPI || cs >= d.config().chip_count || tx_len < 1) return;
    SpiChipState& s = d.state().v.spi[cs];
    const uint32_t size = chip->size;
    uint8_t* mem = d.flash() + uint64_t(cs) * size;
    const uint8_t op = tx[0];

    if (op == spi_ins::READ_STATUS) {
        for (int i = 0; i < rx_len; ++i) {
            rx[i] = uint8_t((s.busy_polls > 0 ? 1 : 0) | (s.write_enabled ? 2 : 0));
            if (s.busy_polls > 0) --s.busy_polls;
        }
        return;
    }
    if (s.busy_polls > 0) return;

    switch (op) {
    case spi_ins::WRITE_ENABLE:
        if (tx_len == 1 && rx_len == 0) s.write_enabled = 1;
        return;
    case spi_ins::WRITE_DISABLE:
        if (tx_len == 1 && rx_len == 0) s.write_enabled = 0;
        return;
    case spi_ins::READ:
    case spi_ins::FAST_READ: {
        const int header = op == spi_ins::READ ? 4 : 5;
        if (tx_len < header && rx_len > 0) return;
        uint32_t at = address_of(tx) + uint32_t(tx_len - header);
        for (int i = 0; i < rx_len; ++i) rx[i] = mem[(at++) & (size - 1)];
        return;
    }
    case spi_ins::READ_SIGNATURE:
        for (int i = 0; i < rx_len; ++i)
            if (tx_len - 1 + i >= 3) rx[i] = chip->spi_signature;
        return;
    case spi_ins::PAGE_PROGRAM:
        if (s.write_enabled && tx_len > 4 && rx_len == 0) page_program(d, s, mem, size, tx, tx_len);
        return;
    case spi_ins::SECTOR_ERASE:
        if (s.write_enabled && tx_len == 4 && rx_len == 0) erase(d, s, mem, address_of(tx) & (size - 1) & ~(SECTOR - 1), SECTOR);
        return;
    case spi_ins::CHIP_ERASE:
    case spi_ins::CHIP_ERASE_ALT:
        if (s.write_enabled && tx_len == 1 && rx_len == 0) erase(d, s, mem, 0, size);
        return;
    default:
        return;
    }
}

}  // namespace sim::spi
