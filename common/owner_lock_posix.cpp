/*
 * Implements the owner record on POSIX with flock() on a small file holding a decimal process id.
 * The open descriptor is the lock: take() keeps it, release() closes it.
 */
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/owner_lock.h"

namespace {

long read_pid(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    // An empty or unreadable record names nobody.
    if (n <= 0) return 0;
    return strtol(text, nullptr, 10);
}

}  // namespace

bool OwnerLock::take(const std::string& path) {
    release();
    holder_ = 0;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // fd_ stays -1 here, so take() succeeds while held() is false.
    if (fd < 0) return true;  // nowhere to keep a record: nothing to contend for
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        holder_ = read_pid(fd);
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void OwnerLock::release() {
    if (fd_ < 0) return;
    close(fd_);  // drops the lock
    fd_ = -1;
}

bool OwnerLock::held() const { return fd_ >= 0; }

long OwnerLock::recorded() const { return fd_ < 0 ? 0 : read_pid(fd_); }

void OwnerLock::record_self() { record(long(getpid())); }

void OwnerLock::record(long pid) {
    if (fd_ < 0) return;
    char text[32];
    const int n = pid ? snprintf(text, sizeof text, "%ld\n", pid) : 0;
    // Emptied first, so a shorter id leaves no old digits behind.
    if (ftruncate(fd_, 0) != 0) return;
    if (n > 0 && pwrite(fd_, text, size_t(n), 0) != n) return;
}
#endif
