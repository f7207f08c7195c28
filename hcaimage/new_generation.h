// New-generation adapters: their images carry no failsafe area; the image's
// first words are a signature, and the prolog word after the sector-log
// pointer tells the boot code how failsafe updates are done.
#pragma once

#include <cstdint>

constexpr uint32_t NEW_GEN_SIGNATURE[4] = {0x56544657 /* "VTFW" */, 0x8CDFD000, 0xDEAD9270, 0x4154BEEF};
constexpr uint32_t NEW_GEN_SIGNATURE_SIZE = sizeof NEW_GEN_SIGNATURE;

// Prolog word (offset from the end of the signature) holding the failsafe
// setting: bit 3 enable, bits 2-0 zebra size, bits 31-24 a check byte.
constexpr uint32_t FW_FAILSAFE_WORD_OFFSET = 0x18;

// The GUID section's words: the four GUIDs, then the MAC addresses of port 1
// and port 2, each entry high word first.
constexpr uint32_t NEW_GEN_GUID_WORDS = 12;

bool is_new_generation_device(uint32_t device_id);

// The failsafe word for an enable flag and zebra size: its low and high bytes sum to 0 modulo 256.
uint32_t new_gen_failsafe_word(uint32_t enable, uint32_t zebra_size);
