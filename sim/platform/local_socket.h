// A connected stream socket to a path in the file system (a Unix-domain
// socket): what the qtest peer needs from the operating system. Two builds,
// POSIX and Windows (which has such sockets since Windows 10).
#pragma once

#include <cstddef>
#include <string>

namespace sim {

class LocalSocket {
public:
    LocalSocket() = default;
    ~LocalSocket();
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    // Connects; sends and receives then give up after `timeout_ms` without progress.
    bool connect(const std::string& path, int timeout_ms, std::string& why);
    bool send_all(const char* data, size_t length, std::string& why);
    // Appends what has arrived (at least one byte); false at the peer's end or on an error.
    bool receive(std::string& into, std::string& why);
    bool is_open() const { return handle_ != INVALID; }
    void close();

private:
    static constexpr long long INVALID = -1;
    long long handle_ = INVALID;
};

}  // namespace sim
