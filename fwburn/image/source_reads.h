// Reads of an image source by the readers and the verify walk: each checks its
// range against the source first and leaves "<label> - read error (<why>)\n".
#pragma once

#include <cstdint>
#include <vector>

#include "common/last_error.h"
#include "fwburn/flash/image_source.h"
#include "hcaimage/prolog_layout.h"

// Reads a 4-aligned word's value; on failure err holds "<label> - read error (<source error>)\n".
namespace fwburn {

bool read_word(ImageSource& src, uint32_t address, const char* label, uint32_t& value, LastError& err);
// Reads a block after checking that it lies inside the source, so that a corrupted
// length never asks for more than the source holds.
bool read_block(ImageSource& src, uint32_t address, uint64_t length, const char* label, std::vector<uint8_t>& out,
                LastError& err);
// The source's form: the failsafe signature word first (its read failure is
// the one an unreadable source has always reported), then the first words for
// the new-generation signature.
bool read_image_form(ImageSource& src, ImageForm& form, LastError& err);

}  // namespace fwburn
