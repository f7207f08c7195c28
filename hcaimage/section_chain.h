// The section chain of a firmware image: BOOT2, a possible second boot stage,
// then the general sections up to the chain's end. The order of the walk and
// its guard against a chain that leads back lie here once; what a step reads
// and reports belongs to its caller (the verify walk reads a flash or a file
// and prints a line per section; walk_sections reads bytes in memory quietly).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/last_error.h"
#include "hcaimage/hca_layout.h"

// What the walk asks of its caller at each section; a step that returns false
// ends the walk, having reported why. Addresses count from the source's start
// and are not wrapped: a corrupted offset may lead past 4 GiB.
class ChainSteps {
public:
    virtual ~ChainSteps() = default;
    // The BOOT2 stage at address: size receives its bytes, CRC word included.
    virtual bool boot2(uint64_t address, uint32_t& size) = 0;
    // The first word of the section after the first BOOT2, which tells a
    // second boot stage from a general section.
    virtual bool first_word(uint64_t address, uint32_t& word) = 0;
    // The general section at address: next receives its next-section offset.
    virtual bool general(uint64_t address, uint32_t& next) = 0;
    // The chain leads back to an offset already walked: reports it.
    virtual void loops(uint64_t address, uint32_t offset) = 0;
};

// Walks the firmware image at start whose first BOOT2 lies boot2_offset past
// it (the prolog layout's boot2()). Succeeds at a next-section offset of 0 or
// CHAIN_END.
bool walk_chain(uint32_t start, uint32_t boot2_offset, ChainSteps& steps);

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
// prolog form, without printing. Fails, leaving the sections walked so far,
// when a section reaches past the bytes, a BOOT2 size is out of bounds or the
// chain leads back to a section already walked.
// A bad CRC does not stop the walk; the section's crc_ok tells.
bool walk_sections(const uint8_t* image, size_t size, uint32_t start, std::vector<SectionPlace>& sections,
                   LastError& err);

// The first section of a type, or null.
const SectionPlace* find_section(const std::vector<SectionPlace>& sections, uint32_t type);
