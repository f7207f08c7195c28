// The section chain of a firmware image in memory, walked without printing:
// BOOT2, a possible second boot stage, then the general sections up to the
// chain's end. The image creator checks what it laid out with it, and a
// burner finds a section of an image it holds in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/last_error.h"
#include "hcaimage/hca_layout.h"

// Where one section of the chain lies.
struct SectionPlace {
    uint32_t address = 0;  // first word: the header, or word 0 of a BOOT2 stage
    bool boot2 = false;    // a BOOT2 stage rather than a general section
    uint32_t type = 0;     // the general section's type word
    uint32_t data = 0;     // address of the data (a BOOT2's code)
    uint64_t data_bytes = 0;
    uint32_t size = 0;  // all of the section with its CRC word
    bool crc_ok = false;
};

// Walks the firmware image that starts at `start` of the bytes, in either
// prolog form. Fails, leaving the sections walked so far, when a section
// reaches past the bytes, a BOOT2 size is out of bounds or the chain leads
// back to a section already walked.
// A bad CRC does not stop the walk; the section's crc_ok tells.
bool walk_sections(const uint8_t* image, size_t size, uint32_t start, std::vector<SectionPlace>& sections,
                   LastError& err);

// The first section of a type, or null.
const SectionPlace* find_section(const std::vector<SectionPlace>& sections, uint32_t type);
