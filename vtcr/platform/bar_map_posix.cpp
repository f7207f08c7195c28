/*
 * Maps a BAR's resource file into memory and unmaps it again. map_bar fills bar only after every
 * step has succeeded, so a failed call leaves it as it was.
 */
#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "vtcr/platform/bar_map.h"

namespace vtcr {

int map_bar(const std::string& path, BarMap& bar, MapStep& failed) {
    failed = MapStep::OPEN;
    const int fd = open(path.c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    const int err_stat = fstat(fd, &st) != 0 ? errno : st.st_size <= 0 ? ENXIO : 0;
    if (err_stat) {
        close(fd);
        failed = MapStep::SIZE;
        return err_stat;
    }
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    const uint64_t size = uint64_t(st.st_size);
    // With 4096-byte pages, 5000 bytes become 8192 and 4096 stay 4096.
    const uint64_t mapped = (size + page - 1) / page * page;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Saved now because close() may change errno.
    const int err = errno;
    // The mapping keeps the BAR reachable after the descriptor is gone.
    close(fd);
    if (p == MAP_FAILED) {
        failed = MapStep::MAP;
        return err;
    }
    bar.base = static_cast<volatile uint8_t*>(p);
    bar.size = size;
    bar.mapped = mapped;
    return 0;
}

void unmap_bar(BarMap& bar) {
    if (bar.base) munmap(const_cast<uint8_t*>(bar.base), bar.mapped);
    // Clearing base makes a second call harmless.
    bar = BarMap{};
}

}  // namespace vtcr
#endif
