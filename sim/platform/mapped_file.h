// A file mapped shared, read-write and whole: the one thing the device state
// file needs from the operating system. Two builds: POSIX (mmap) and Windows
// (file mapping); both see the same bytes on the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace sim {

// Which step of opening or creating the file went wrong.
enum class MapStep { DONE, MISSING, EXISTS, OPEN, NOT_REGULAR, TOO_SHORT, HEAD, REFUSED, RESERVE, MAP };

struct MappedRegion {
    uint8_t* base = nullptr;
    uint64_t size = 0;
    void* handle = nullptr;  // the Windows mapping object; unused elsewhere
};

// Judges the file's first bytes, read before anything is mapped, and its size.
using HeadCheck = std::function<bool(const uint8_t* head, uint64_t file_size)>;

// Maps an existing regular file of at least min_size bytes whose first
// head_size bytes pass `check` (REFUSED otherwise); space the file only
// promises is reserved first. On failure `why` holds the system's reason
// (where there is one).
MapStep map_existing(const std::string& path, uint64_t min_size, size_t head_size, const HeadCheck& check,
                     MappedRegion& region, std::string& why);
// Creates the file (never overwrites), reserves `size` zero bytes for it and
// maps it; a file that could not be reserved or mapped is removed again.
MapStep map_new(const std::string& path, uint64_t size, MappedRegion& region, std::string& why);
// Writes the first `bytes` of the mapping back to the file.
void flush_region(const MappedRegion& region, uint64_t bytes);
void unmap_region(MappedRegion& region);

}  // namespace sim
