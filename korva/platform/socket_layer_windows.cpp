/*
 * Carries out the socket calls through Winsock, which must be used between a successful startup
 * and its matching cleanup. as_int narrows handles to int on the way out and handle widens them
 * again for Winsock, so callers hold plain ints. The reason for a failed call stays in Winsock's
 * per-thread error, which last_error must read before another socket call on that thread; startup
 * and resolve hand out their code or text directly.
 */
#ifdef _WIN32
#include "korva/socket_layer.h"

// winsock2 before windows.h, which would otherwise bring the old winsock.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "common/system_text.h"

namespace korva {

namespace {

// Going through unsigned stops sign extension: an int with the bits 0x80000004 is negative, yet it
// must become 0x80000004 again and not 0xFFFFFFFF80000004 in a 64-bit handle.
SOCKET handle(int socket) { return SOCKET(UINT_PTR(unsigned(socket))); }

int as_int(SOCKET s) { return s == INVALID_SOCKET ? SocketLayer::INVALID : int(s); }

}  // namespace

int SocketLayer::startup() {
    WSADATA data;
    // WSAStartup returns its error code itself; WSAGetLastError can't be relied on before the
    // library has started.
    return WSAStartup(MAKEWORD(2, 2), &data);
}

void SocketLayer::cleanup() { WSACleanup(); }

int SocketLayer::open_stream() {
    // Not inherited by programs this one starts, as close-on-exec elsewhere.
    return as_int(WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
}

// A listener may bind again at once here without asking; what the option asks
// for on this system instead would let another program take over its port.
// So the address is kept exclusive.
bool SocketLayer::set_reuse_address(int socket) {
    const BOOL one = TRUE;
    return setsockopt(handle(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
                      sizeof one) == 0;
}

bool SocketLayer::resolve(const std::string& host, uint32_t& address, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        // getaddrinfo returns Winsock error codes here, so error_text can explain them; an empty
        // result is reported as an unknown host.
        error = error_text(rc != 0 ? rc : WSAHOST_NOT_FOUND);
        return false;
    }
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

bool SocketLayer::connect(int socket, uint32_t address, unsigned port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(uint16_t(port));
    return ::connect(handle(socket), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
}

bool SocketLayer::listen(int socket, unsigned port, bool loopback_only) {
    return listen_on(socket, htonl(loopback_only ? INADDR_LOOPBACK : INADDR_ANY), port);
}

bool SocketLayer::listen_on(int socket, uint32_t address, unsigned port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = address;
    at.sin_port = htons(uint16_t(port));
    return ::bind(handle(socket), reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(handle(socket), 8) == 0;
}

unsigned SocketLayer::bound_port(int socket) {
    sockaddr_in at{};
    int len = sizeof at;
    if (getsockname(handle(socket), reinterpret_cast<sockaddr*>(&at), &len) != 0) return 0;
    return ntohs(at.sin_port);
}

int SocketLayer::accept(int socket, std::string& peer_host, unsigned& peer_port) {
    sockaddr_in from{};
    int len = sizeof from;
    const SOCKET s = ::accept(handle(socket), reinterpret_cast<sockaddr*>(&from), &len);
    if (s == INVALID_SOCKET) return INVALID;
    // accept takes no flag against inheritance, so it is switched off on the new handle
    // afterwards.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    peer_host = text;
    peer_port = ntohs(from.sin_port);
    return as_int(s);
}

SocketLayer::Wait SocketLayer::wait_readable(int socket, int wait_ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(handle(socket), &readable);
    // Splits milliseconds into seconds and microseconds: 1500 gives 1 and 500000. A negative wait
    // never uses this value, since select then gets a null pointer and waits without limit.
    timeval wait{wait_ms / 1000, (wait_ms % 1000) * 1000};
    // The first argument is ignored here; the set says which socket.
    const int rc = select(0, &readable, nullptr, nullptr, wait_ms < 0 ? nullptr : &wait);
    if (rc == SOCKET_ERROR) return Wait::FAILED;
    return rc == 0 ? Wait::TIMEOUT : Wait::READY;
}

long SocketLayer::receive(int socket, char* buffer, size_t size) {
    // recv takes an int length, so a larger size is capped; receive promises no more than "up to
    // size" anyway.
    const int n = recv(handle(socket), buffer, int(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), 0);
    return n == SOCKET_ERROR ? -1 : long(n);
}

bool SocketLayer::send_all(int socket, const char* data, size_t size) {
    while (size > 0) {
        // Each piece is capped to fit the int length; the loop goes on with what is left, also
        // after a partial send.
        const int n = ::send(handle(socket), data, int(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), 0);
        if (n == SOCKET_ERROR) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void SocketLayer::shutdown(int socket) { ::shutdown(handle(socket), SD_BOTH); }

void SocketLayer::close(int socket) {
    if (socket != INVALID) closesocket(handle(socket));
}

int SocketLayer::last_error() const { return WSAGetLastError(); }

std::string SocketLayer::error_text(int error) const { return system_error_text(unsigned(error)); }

}  // namespace korva
#endif
