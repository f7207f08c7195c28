/*
 * Maps a whole file shared and writable through a Windows mapping object. Both entry points open
 * the file, run their own checks or sizing, and hand over to map_handle, which fills the region
 * only on success. The file handle is closed on every path after opening, while the mapping object
 * travels in the region until unmap_region releases it.
 */
#ifdef _WIN32
#include "sim/platform/mapped_file.h"

#include <windows.h>

#include <vector>

#include "common/system_text.h"

namespace sim {

namespace {

// Every process of the suite opens a device at once with the others, and vtsim
// removes device files that others may still hold.
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

MapStep map_handle(HANDLE file, uint64_t size, MappedRegion& region, std::string& why) {
    // The 64-bit size goes in as two halves: 0x180000000 becomes high 1 and low 0x80000000.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, DWORD(size >> 32), DWORD(size), nullptr);
    if (!mapping) {
        why = system_error_text(GetLastError());
        return MapStep::MAP;
    }
    void* p = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, SIZE_T(size));
    if (!p) {
        // Read the error before CloseHandle can overwrite it.
        why = system_error_text(GetLastError());
        CloseHandle(mapping);
        return MapStep::MAP;
    }
    region.base = static_cast<uint8_t*>(p);
    region.size = size;
    region.handle = mapping;
    return MapStep::DONE;
}

}  // namespace

MapStep map_existing(const std::string& path, uint64_t min_size, size_t head_size, const HeadCheck& check,
                     MappedRegion& region, std::string& why) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Kept in a variable because building the text may change the last error, and the code
        // still chooses the result below.
        const DWORD code = GetLastError();
        why = system_error_text(code);
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? MapStep::MISSING : MapStep::OPEN;
    }
    LARGE_INTEGER size;
    std::vector<uint8_t> head(head_size);
    // ReadFile can succeed with fewer bytes than asked, so the count is checked as well as the
    // return value.
    DWORD got = 0;
    MapStep step;
    // Pipes and consoles are turned away by type before their size is asked for; size is valid
    // only once this test has passed.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        step = MapStep::NOT_REGULAR;
    } else if (uint64_t(size.QuadPart) < min_size) {
        step = MapStep::TOO_SHORT;
    } else if (!ReadFile(file, head.data(), DWORD(head_size), &got, nullptr) || got != head_size) {
        why = system_error_text(GetLastError());
        step = MapStep::HEAD;
    } else if (!check(head.data(), uint64_t(size.QuadPart))) {
        step = MapStep::REFUSED;
    } else {
        // A file made here is never sparse, so the mapping is backed throughout.
        step = map_handle(file, uint64_t(size.QuadPart), region, why);
    }
    // An open mapping keeps the file's data reachable, so the handle is not needed any longer.
    CloseHandle(file);
    return step;
}

MapStep map_new(const std::string& path, uint64_t size, MappedRegion& region, std::string& why) {
    // CREATE_NEW fails if the name exists, so the removal at the end applies only where this call
    // created the file.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        why = system_error_text(code);
        return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? MapStep::EXISTS : MapStep::OPEN;
    }
    // Stays RESERVE if the file cannot be extended; otherwise map_handle's result replaces it.
    MapStep step = MapStep::RESERVE;
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
        why = system_error_text(GetLastError());
    else
        step = map_handle(file, size, region, why);
    CloseHandle(file);
    if (step != MapStep::DONE) DeleteFileA(path.c_str());
    return step;
}

void flush_region(const MappedRegion& region, uint64_t bytes) {
    // A count of 0 makes FlushViewOfFile write from the base to the end of the mapping.
    if (region.base) FlushViewOfFile(region.base, SIZE_T(bytes));
}

void unmap_region(MappedRegion& region) {
    if (region.base) UnmapViewOfFile(region.base);
    if (region.handle) CloseHandle(static_cast<HANDLE>(region.handle));
    // Clearing the region makes a second call do nothing.
    region = MappedRegion();
}

}  // namespace sim
#endif
