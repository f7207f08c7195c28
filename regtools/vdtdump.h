// vdtdump: prints a device's diagnostic registers, one "address value" line each.
#pragma once

#include <cstdint>

constexpr uint32_t HCA_ID_ADDRESS = 0xF0014;
constexpr uint32_t SWITCH_ID_ADDRESS = 0x60014;

// The table for the words read at the two id addresses (their low 16 bits
// count); 0 when neither names a known device.
int choose_dump_table(uint32_t hca_id_word, uint32_t switch_id_word);

int vdtdump_main(int argc, char** argv);
