/*
 * Implements the owner record on Windows with a locked byte in a small file holding a decimal
 * process id. The open handle carries the lock: take() keeps it, release() closes it, and reading
 * or writing the record does nothing without it.
 */
#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "common/owner_lock.h"

namespace {

// The lock covers a byte far past the record, so that readers of the record
// are never stopped by it.
constexpr DWORD LOCK_OFFSET_HIGH = 1;

long read_pid(HANDLE h) {
    char text[32] = {};
    // All zero, so the read starts at the beginning of the file.
    OVERLAPPED at = {};
    DWORD n = 0;
    if (!ReadFile(h, text, sizeof text - 1, &n, &at) || n == 0) return 0;
    return strtol(text, nullptr, 10);
}

bool lock_byte(HANDLE h) {
    OVERLAPPED at = {};
    // The high half of the offset set to 1 puts the byte at 4 GiB.
    at.OffsetHigh = LOCK_OFFSET_HIGH;
    return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

}  // namespace

bool OwnerLock::take(const std::string& path) {
    release();
    holder_ = 0;
    // Sharing lets another process open the file while it is held, which it needs to try the lock
    // and read the id.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;  // nowhere to keep a record: nothing to contend for
    if (!lock_byte(h)) {
        holder_ = read_pid(h);
        CloseHandle(h);
        return false;
    }
    handle_ = h;
    return true;
}

void OwnerLock::release() {
    if (!handle_) return;
    CloseHandle(static_cast<HANDLE>(handle_));  // drops the lock
    handle_ = nullptr;
}

bool OwnerLock::held() const { return handle_ != nullptr; }

long OwnerLock::recorded() const { return handle_ ? read_pid(static_cast<HANDLE>(handle_)) : 0; }

void OwnerLock::record_self() { record(long(GetCurrentProcessId())); }

void OwnerLock::record(long pid) {
    if (!handle_) return;
    HANDLE h = static_cast<HANDLE>(handle_);
    char text[32];
    const int n = pid ? snprintf(text, sizeof text, "%ld\n", pid) : 0;
    LARGE_INTEGER zero = {};
    // SetEndOfFile() cuts at the current position, so the pointer must move to the start first.
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) return;
    DWORD written = 0;
    OVERLAPPED at = {};
    if (n > 0) WriteFile(h, text, DWORD(n), &written, &at);
}
#endif
