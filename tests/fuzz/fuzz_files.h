// Files for the fuzz targets whose parsers open a path: each input is written to
// a file in a directory of the process's own, removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to <own directory>/<name> (replacing it) and returns the path.
std::string fuzz_file(const std::string& name, const uint8_t* data, size_t size);
std::string fuzz_file(const std::string& name, const std::string& text);
// The process's own directory; created on first use.
const std::string& fuzz_dir();
