// A host-side record of which process is using a device, for what the device
// cannot say itself: a semaphore register holds one bit, not its owner.
//
// The record is a small file that its holder keeps locked. The system drops
// the lock when the holder ends, however it ends (kill -9 included), so a
// record that nobody holds names an owner that is gone, and a held one names
// a process that is still running. Every process on the host that reaches the
// device through the same door sees the same record.
#pragma once

#include <string>

class OwnerLock {
public:
    OwnerLock() = default;
    ~OwnerLock() { release(); }
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    // Takes the record's lock without waiting. False when another process (or
    // another holder in this one) has it: holder() then names it, 0 when the
    // record does not say.
    bool take(const std::string& path);
    // Lets the lock go; the record keeps what was last written into it.
    void release();
    bool held() const;

    // What the record says (only while held): the process id written last, 0 for none.
    long recorded() const;
    // Writes this process's id into the record, or clears it (only while held).
    void record_self();
    void record(long pid);
    void clear_record() { record(0); }

    long holder() const { return holder_; }

private:
    long holder_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The record's path for a device: beside what the device access library
// names the device by; empty when the library names no such place.
std::string owner_lock_path(const char* device_path);
