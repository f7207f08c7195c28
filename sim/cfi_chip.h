// A parallel NOR flash with the JEDEC Common Flash Interface, as the parallel
// gateway sees it: byte write cycles and 32-bit word reads at chip byte
// addresses. The command set (AMD-style or Intel-style) decides how write
// cycles are understood; both share the query table, the program and erase
// primitives and the "busy for a few polls" behaviour.
#pragma once

#include <cstdint>

#include "sim/device.h"

namespace sim::cfi {

// Status reads that show a program resp. an erase still in progress.
constexpr uint32_t PROGRAM_POLLS = 3;
constexpr uint32_t ERASE_POLLS = 1;

// One write cycle at a chip byte address.
void write_cycle(Device& d, uint32_t address, uint8_t data);
// The four bytes at a 4-aligned chip address, lowest address in bits 31-24.
// One call is one read access of the chip (one status poll while busy).
uint32_t read_word(Device& d, uint32_t address);

// The query table byte at a CFI address (byte-wide numbering).
uint8_t query_byte(const ChipInfo& chip, uint32_t cfi_address);

// Primitives shared by the command sets. Programming only clears bits.
void program_bytes(Device& d, uint32_t address, const uint8_t* data, const uint32_t* addresses, uint32_t count);
void erase_sector(Device& d, uint32_t address);
void erase_chip(Device& d);

// Command set state machines.
void amd_write(Device& d, uint32_t address, uint8_t data);
uint8_t amd_busy_status(CfiChipState& s);
void intel_write(Device& d, uint32_t address, uint8_t data);

}  // namespace sim::cfi
