// Shared behaviour of the parallel CFI NOR parts:
// - the query table (JEDEC CFI) as real 1 to 4 MB parts carry it: "QRY", the
//   command set, voltages and timeouts, device size, interface, write buffer,
//   erase-block regions, and the primary extended table "PRI";
// - x16 parts wired in byte mode answer the query on every second byte (the
//   odd byte is the zero high half of the word);
// - programming ANDs the data into the array, erase sets a sector to 0xFF; a
//   power cut during either leaves it partial (some bits, half a sector);
// - while an operation is in progress every read returns status for a few
//   polls (AMD data polling, Intel status register).
#include "sim/cfi_chip.h"

#include <cstring>

namespace sim::cfi {

namespace {

constexpr uint32_t AMD_EXT_TABLE = 0x40;
constexpr uint32_t INTEL_EXT_TABLE = 0x31;

uint32_t log2_of(uint32_t v) {
    uint32_t n = 0;
    while ((1u << n) < v) ++n;
    return n;
}

uint8_t array_byte(Device& d, uint32_t address) {
    return d.flash()[address % d.flash_size()];
}

uint8_t autoselect_byte(const ChipInfo& chip, uint32_t address) {
    if (chip.stride == 2) {
        if (address & 1) return 0;
        address >>= 1;
    }
    switch (address & 0xFF) {
    case 0: return chip.manufacturer;
    case 1: return chip.device_id;
    default: return 0;
    }
}

uint8_t read_byte(Device& d, const ChipInfo& chip, CfiChipState& s, uint32_t address, bool busy) {
    if (busy) return chip.style == ChipStyle::AMD ? amd_busy_status(s) : uint8_t(s.status & 0x7F);
    switch (s.mode) {
    case CFI_QUERY:
        if (chip.stride == 2) return (address & 1) ? 0 : query_byte(chip, (address >> 1) & 0xFF);
        return query_byte(chip, address & 0xFF);
    case CFI_AUTOSELECT:
        return autoselect_byte(chip, address);
    case CFI_STATUS:
    case CFI_BUFFER_COUNT:
    case CFI_BUFFER_DATA:
    case CFI_BUFFER_CONFIRM:
    case CFI_ERASE_CONFIRM:
        if (chip.style == ChipStyle::INTEL) return uint8_t(s.status);
        return array_byte(d, address);
    case CFI_PROGRAM:
        if (chip.style == ChipStyle::INTEL) return uint8_t(s.status);
        return array_byte(d, address);
    default:
        return array_byte(d, address);
    }
}

}  // namespace

uint8_t query_byte(const ChipInfo& chip, uint32_t a) {
    const bool amd = chip.style == ChipStyle::AMD;
    const uint32_t ext = amd ? AMD_EXT_TABLE : INTEL_EXT_TABLE;
    if (a == 0) return chip.manufacturer;
    if (a == 1) return chip.device_id;
    if (a >= 0x2D && a < 0x2D + 4 * chip.region_count) {
        const EraseRegion& r = chip.regions[(a - 0x2D) / 4];
        const uint32_t count = r.count - 1;
        const uint32_t units = r.size / 256;
        switch ((a - 0x2D) % 4) {
        case 0: return uint8_t(count);
        case 1: return uint8_t(count >> 8);
        case 2: return uint8_t(units);
        default: return uint8_t(units >> 8);
        }
    }
    if (a >= ext && a < ext + 16) {
        // Primary extended table: "PRI", version 1.1/1.3, then the capability bytes.
        static const uint8_t AMD_PRI[16] = {'P', 'R', 'I', '1', '3', 0x00, 0x02, 0x01, 0x01, 0x04, 0x00, 0x00, 0x00,
                                            0xB5, 0xC5, 0x00};
        static const uint8_t INTEL_PRI[16] = {'P', 'R', 'I', '1', '1', 0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x33,
                                              0x00, 0x01, 0x80, 0x00};
        uint8_t byte = amd ? AMD_PRI[a - ext] : INTEL_PRI[a - ext];
        if (amd && a - ext == 0x0F) byte = chip.region_count == 2 ? 0x02 : 0x00;  // boot block: bottom
        return byte;
    }
    const uint32_t command_set = amd ? 2 : 1;
    switch (a) {
    case 0x10: return 'Q';
    case 0x11: return 'R';
    case 0x12: return 'Y';
    case 0x13: return uint8_t(command_set);
    case 0x14: return 0;
    case 0x15: return uint8_t(ext);
    case 0x16: return 0;
    case 0x1B: return 0x27;  // Vcc 2.7 V to 3.6 V
    case 0x1C: return 0x36;
    case 0x1D: return 0x00;  // no Vpp
    case 0x1E: return 0x00;
    case 0x1F: return amd ? 0x04 : 0x07;  // typical byte program 16 us / 128 us
    case 0x20: return chip.write_buffer ? 0x07 : 0x00;
    case 0x21: return 0x0A;  // typical block erase 1 s
    case 0x22: return 0x00;  // no chip erase timing given
    case 0x23: return amd ? 0x05 : 0x04;
    case 0x24: return chip.write_buffer ? 0x04 : 0x00;
    case 0x25: return 0x04;
    case 0x26: return 0x00;
    case 0x27: return uint8_t(log2_of(chip.size));
    case 0x28: return chip.stride == 2 ? 0x02 : 0x00;  // x8/x16 resp. x8 only
    case 0x29: return 0;
    case 0x2A: return chip.write_buffer ? uint8_t(log2_of(chip.write_buffer)) : 0;
    case 0x2B: return 0;
    case 0x2C: return uint8_t(chip.region_count);
    default: return 0;
    }
}

uint32_t read_word(Device& d, uint32_t address) {
    const ChipInfo* chip = d.chip();
    if (!chip || chip->style == ChipStyle::SPI) return 0xFFFFFFFF;  // nothing drives the data lines
    CfiChipState& s = d.state().v.cfi;
    address &= ~3u;
    const bool busy = s.busy_polls > 0;
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4; ++i) word = (word << 8) | read_byte(d, *chip, s, address + i, busy);
    if (busy) {
        s.toggle ^= 1;
        if (--s.busy_polls == 0) {
            s.busy_kind = 0;
            if (chip->style == ChipStyle::INTEL) s.status |= 0x80;
        }
    }
    return word;
}

void write_cycle(Device& d, uint32_t address, uint8_t data) {
    const ChipInfo* chip = d.chip();
    if (!chip || chip->style == ChipStyle::SPI) return;
    if (chip->style == ChipStyle::AMD) amd_write(d, address, data);
    else intel_write(d, address, data);
}

void program_bytes(Device& d, uint32_t address, const uint8_t* data, const uint32_t* addresses, uint32_t count) {
    const bool whole = d.begin_mutation(false);
    uint8_t* flash = d.flash();
    const uint64_t size = d.flash_size();
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = (addresses ? addresses[i] : address + i) % size;
        // Cut short, only the upper bits of each byte got their charge removed.
        const uint8_t bits = whole ? data[i] : uint8_t(data[i] | 0x0F);
        flash[at] &= bits;
    }
}

void erase_sector(Device& d, uint32_t address) {
    uint32_t start = 0, size = 0;
    sector_of(*d.chip(), uint32_t(address % d.flash_size()), start, size);
    const bool whole = d.begin_mutation(true);
    memset(d.flash() + start, 0xFF, whole ? size : size / 2);
}

void erase_chip(Device& d) {
    const bool whole = d.begin_mutation(true);
    memset(d.flash(), 0xFF, whole ? d.flash_size() : d.flash_size() / 2);
}

}  // namespace sim::cfi
