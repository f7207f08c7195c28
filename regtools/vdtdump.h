// vdtdump: prints a device's diagnostic registers, one "address value" line each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "devaccess/cr_space.h"


// The table for the words read at the two id addresses (their low 16 bits
// count); 0 when neither names a known device.
int choose_dump_table(uint32_t hca_id_word, uint32_t switch_id_word);

// Reads one CR-space word as vread4 does: returns the bytes moved, 4 on success.
using WordReader = std::function<int(uint32_t address, unsigned int& value)>;

// Identifies the device by its id words and prints its table: register lines
// on `out`, problems on `err`. Returns the exit status.
int dump_registers(const WordReader& read, FILE* out, FILE* err);

int vdtdump_main(int argc, char** argv);
