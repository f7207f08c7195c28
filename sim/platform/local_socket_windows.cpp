/*
 * Provides the same connection over Winsock: connect starts the library, opens the socket and sets
 * its timeouts, and the other calls work on the handle kept in handle_. Winsock reports errors
 * through WSAGetLastError rather than errno, so socket_error supplies the reason text for failed
 * calls. A failed send or receive leaves the socket open for the caller to close.
 */
#ifdef _WIN32
#include <winsock2.h>
#include <afunix.h>

#include <cstring>

#include "common/system_text.h"
#include "sim/platform/local_socket.h"

namespace sim {

namespace {

std::string socket_error() { return system_error_text(WSAGetLastError()); }

}  // namespace

LocalSocket::~LocalSocket() { close(); }

void LocalSocket::close() {
    if (handle_ != INVALID) closesocket(SOCKET(handle_));
    handle_ = INVALID;
}

bool LocalSocket::connect(const std::string& path, int timeout_ms, std::string& why) {
    close();
    // Winsock refuses socket calls in a process until WSAStartup has succeeded, so this precedes
    // socket().
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        why = socket_error();
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        why = "socket path too long";
        return false;
    }
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const SOCKET s = socket(AF_UNIX, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) {
        why = socket_error();
        return false;
    }
    // Winsock takes these timeouts as a DWORD of milliseconds, not as a timeval.
    const DWORD timeout = DWORD(timeout_ms);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The reason is fetched before closesocket, which can replace the last error.
        why = socket_error();
        closesocket(s);
        return false;
    }
    handle_ = (long long)s;
    return true;
}

bool LocalSocket::send_all(const char* data, size_t length, std::string& why) {
    while (length > 0) {
        // send may take only part of the data; the loop goes on with the rest.
        const int n = ::send(SOCKET(handle_), data, int(length), 0);
        if (n <= 0) {
            why = socket_error();
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}

bool LocalSocket::receive(std::string& into, std::string& why) {
    char buffer[4096];
    const int n = ::recv(SOCKET(handle_), buffer, sizeof buffer, 0);
    // Zero means that the peer closed in order; errors, timeouts included, come back negative.
    if (n == 0) {
        why = "connection closed";
        return false;
    }
    if (n < 0) {
        why = socket_error();
        return false;
    }
    into.append(buffer, size_t(n));
    return true;
}

}  // namespace sim
#endif
