// A file mapped shared, read-write and whole: the one thing the device state
// file needs from the operating system. Two builds: POSIX (mmap) and Windows
// (file mapping); both see the same bytes on the same file.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// Which step of opening or creating the file went wrong.
enum class MapStep { DONE, MISSING, EXISTS, OPEN, NOT_REGULAR, TOO_SHORT, SIZE, MAP };

struct MappedRegion {
    uint8_t* base = nullptr;
    uint64_t size = 0;
    void* handle = nullptr;  // the Windows mapping object; unused elsewhere
};

// Maps an existing regular file of at least min_size bytes. On failure `why`
// holds the system's reason (where there is one).
MapStep map_existing(const std::string& path, uint64_t min_size, MappedRegion& region, std::string& why);
// Creates the file (never overwrites), sizes it to `size` zero bytes and maps
// it; a file that could not be sized or mapped is removed again.
MapStep map_new(const std::string& path, uint64_t size, MappedRegion& region, std::string& why);
// Writes the first `bytes` of the mapping back to the file.
void flush_region(const MappedRegion& region, uint64_t bytes);
void unmap_region(MappedRegion& region);

}  // namespace sim
