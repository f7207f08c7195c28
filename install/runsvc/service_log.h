// The service's log: every message is appended under a time stamp line, the
// file opened and closed for each one, one writer at a time.
#pragma once

#include <mutex>
#include <string>

#include "common/last_error.h"

class ServiceLog {
public:
    void set_path(const std::string& path) { path_ = path; }
    const std::string& path() const { return path_; }

    // A message that cannot be written (no path yet, file not writable) is dropped.
    void write(const std::string& message);
    void printf(const char* fmt, ...) FWSUITE_PRINTF(2, 3);

private:
    std::mutex lock_;
    std::string path_;
};
