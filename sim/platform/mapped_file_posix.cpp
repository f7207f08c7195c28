#ifndef _WIN32
#include "sim/platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace sim {

namespace {

MapStep map_fd(int fd, uint64_t size, MappedRegion& region, std::string& why) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        why = strerror(errno);
        return MapStep::MAP;
    }
    region.base = static_cast<uint8_t*>(p);
    region.size = size;
    return MapStep::DONE;
}

}  // namespace

MapStep map_existing(const std::string& path, uint64_t min_size, size_t head_size, const HeadCheck& check,
                     MappedRegion& region, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        why = strerror(errno);
        return errno == ENOENT ? MapStep::MISSING : MapStep::OPEN;
    }
    struct stat st;
    std::vector<uint8_t> head(head_size);
    MapStep step;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        step = MapStep::NOT_REGULAR;
    } else if (uint64_t(st.st_size) < min_size) {
        step = MapStep::TOO_SHORT;
    } else if (pread(fd, head.data(), head_size, 0) != ssize_t(head_size)) {
        why = strerror(errno);
        step = MapStep::HEAD;
    } else if (!check(head.data(), uint64_t(st.st_size))) {
        step = MapStep::REFUSED;
    } else {
        // Blocks fewer than the size means holes: fill them now, while a full
        // disk is still an error and not a signal on first touch.
        const int err = uint64_t(st.st_blocks) * 512 < uint64_t(st.st_size) ? posix_fallocate(fd, 0, st.st_size) : 0;
        if (err != 0) {
            why = strerror(err);
            step = MapStep::RESERVE;
        } else {
            step = map_fd(fd, uint64_t(st.st_size), region, why);
        }
    }
    ::close(fd);
    return step;
}

MapStep map_new(const std::string& path, uint64_t size, MappedRegion& region, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = strerror(errno);
        return errno == EEXIST ? MapStep::EXISTS : MapStep::OPEN;
    }
    // The space is reserved, not only promised: a mapped page that the disk
    // cannot hold kills the process on first touch, here or in every tool later.
    MapStep step = MapStep::RESERVE;
    if (const int err = posix_fallocate(fd, 0, off_t(size)); err != 0)
        why = strerror(err);
    else
        step = map_fd(fd, size, region, why);
    ::close(fd);
    if (step != MapStep::DONE) unlink(path.c_str());
    return step;
}

void flush_region(const MappedRegion& region, uint64_t bytes) {
    if (region.base) msync(region.base, bytes, MS_SYNC);
}

void unmap_region(MappedRegion& region) {
    if (region.base) munmap(region.base, region.size);
    region = MappedRegion();
}

}  // namespace sim
#endif
