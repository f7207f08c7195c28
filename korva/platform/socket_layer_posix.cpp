/*
 * Carries out the socket calls with POSIX functions, on IPv4 stream sockets only. A client goes
 * from open_stream through resolve and connect; a server sets address reuse before listen binds,
 * then takes peers with accept. Addresses cross this interface in network byte order, ports in
 * host order. Outside resolve, the reason for a failure is left in errno, so last_error must be
 * read before another call changes it.
 */
#ifndef _WIN32
#include "korva/socket_layer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korva {

int SocketLayer::startup() { return 0; }

void SocketLayer::cleanup() {}

int SocketLayer::open_stream() {
    // Close-on-exec is set in the same call, so no program started from another thread in between
    // can inherit the socket.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return s < 0 ? INVALID : s;
}

bool SocketLayer::set_reuse_address(int socket) {
    const int one = 1;
    return setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0;
}

bool SocketLayer::resolve(const std::string& host, uint32_t& address, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        // EAI_SYSTEM only says that the reason is in errno; the other codes have texts of their
        // own.
        error = rc == EAI_SYSTEM ? strerror(errno) : gai_strerror(rc);
        return false;
    }
    // The hints admit only AF_INET results, which makes the cast valid; the address is copied out
    // before the list is freed.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

bool SocketLayer::connect(int socket, uint32_t address, unsigned port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(uint16_t(port));
    int rc;
    do {
        rc = ::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool SocketLayer::listen(int socket, unsigned port, bool loopback_only) {
    return listen_on(socket, htonl(loopback_only ? INADDR_LOOPBACK : INADDR_ANY), port);
}

bool SocketLayer::listen_on(int socket, uint32_t address, unsigned port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = address;
    at.sin_port = htons(uint16_t(port));
    return ::bind(socket, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(socket, 8) == 0;
}

unsigned SocketLayer::bound_port(int socket) {
    sockaddr_in at{};
    socklen_t len = sizeof at;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&at), &len) != 0) return 0;
    return ntohs(at.sin_port);
}

int SocketLayer::accept(int socket, std::string& peer_host, unsigned& peer_port) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const int s = ::accept4(socket, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
    if (s < 0) return INVALID;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    peer_host = text;
    peer_port = ntohs(from.sin_port);
    return s;
}

SocketLayer::Wait SocketLayer::wait_readable(int socket, int wait_ms) {
    pollfd p{socket, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, wait_ms);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return Wait::FAILED;
    // A hang-up also counts as READY; receive then tells what happened.
    return rc == 0 ? Wait::TIMEOUT : Wait::READY;
}

long SocketLayer::receive(int socket, char* buffer, size_t size) {
    ssize_t n;
    do {
        n = ::recv(socket, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return long(n);
}

bool SocketLayer::send_all(int socket, const char* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process. The kernel may take only a part: of 1000 bytes with 600 taken,
        // the loop sends the other 400.
        const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

void SocketLayer::shutdown(int socket) { ::shutdown(socket, SHUT_RDWR); }

void SocketLayer::close(int socket) {
    if (socket != INVALID) ::close(socket);
}

int SocketLayer::last_error() const { return errno; }

std::string SocketLayer::error_text(int error) const { return strerror(error); }

}  // namespace korva
#endif
