// Large firmware sources for the reading benchmarks: binary sections of
// random bytes, sixteen to a line as firmware sources carry them, written
// plain and gzip-compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

// Appends a binary section: its opening tag, up to `lines` lines of random
// bytes (fewer when the text reaches `limit` characters first) and the end tag.
void append_random_bsection(std::string& text, const std::string& open_tag, size_t lines, std::mt19937& rng,
                            size_t limit = SIZE_MAX);

// Writes the text to plain and, gzip-compressed, to gzip; ends the program
// when either cannot be written.
void write_plain_and_gzip(const std::string& text, const std::string& plain, const std::string& gzip);
