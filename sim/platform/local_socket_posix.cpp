/*
 * Opens a Unix-domain stream connection and moves bytes over it through blocking calls, which
 * timeouts set while connecting keep from waiting forever. The descriptor lives in handle_, and
 * close resets it, so closing twice does nothing. A failed send or receive fills why and leaves
 * the socket open; dropping it is up to the caller.
 */
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/platform/local_socket.h"

namespace sim {

LocalSocket::~LocalSocket() { close(); }

void LocalSocket::close() {
    if (handle_ != INVALID) ::close(int(handle_));
    handle_ = INVALID;
}

bool LocalSocket::connect(const std::string& path, int timeout_ms, std::string& why) {
    // Dropping the old connection first means that every failure below leaves the object closed.
    close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too: where sun_path has 108 bytes, 107 characters pass and 108
    // are refused.
    if (path.size() >= sizeof(address.sun_path)) {
        why = "socket path too long";
        return false;
    }
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = strerror(errno);
        return false;
    }
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000.
    const timeval timeout = {timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        why = strerror(errno);
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

bool LocalSocket::send_all(const char* data, size_t length, std::string& why) {
    while (length > 0) {
        // Without MSG_NOSIGNAL, writing to a peer that has gone raises SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(int(handle_), data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // An expired socket timeout shows up as EAGAIN or EWOULDBLOCK.
            why = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? "timed out" : strerror(errno);
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}

bool LocalSocket::receive(std::string& into, std::string& why) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(int(handle_), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            why = "connection closed";
            return false;
        }
        if (n < 0) {
            why = errno == EAGAIN || errno == EWOULDBLOCK ? "timed out" : strerror(errno);
            return false;
        }
        into.append(buffer, size_t(n));
        return true;
    }
}

}  // namespace sim
#endif
