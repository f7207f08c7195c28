// The few socket calls the remote burner and the fabric simulator need, behind
// one small class so that the rest of the code knows no platform. Two builds:
// POSIX, and Winsock, which starts and stops its library in startup() and
// cleanup(). A socket is an int on both: Winsock's handles are kernel handles,
// whose significant bits fit in 32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

class SocketLayer {
public:
    static constexpr int INVALID = -1;
    // How long a reader waits for each single byte of a response.
    static constexpr int DEFAULT_BYTE_WAIT_MS = 30000;
    // How long a reader waits for a whole response: a peer that trickles one
    // byte within each byte wait would otherwise hold it for ever.
    static constexpr int DEFAULT_ANSWER_WAIT_MS = 600000;

    explicit SocketLayer(int byte_wait_ms = DEFAULT_BYTE_WAIT_MS, int answer_wait_ms = DEFAULT_ANSWER_WAIT_MS)
        : byte_wait_ms_(byte_wait_ms), answer_wait_ms_(answer_wait_ms) {}

    int byte_wait_ms() const { return byte_wait_ms_; }
    int answer_wait_ms() const { return answer_wait_ms_; }

    // Starts the socket library for version 2.2; 0 on success, else its code.
    int startup();
    void cleanup();

    // An IPv4 stream socket, or INVALID.
    int open_stream();
    bool set_reuse_address(int socket);
    // Resolves a host name or IPv4 literal to its first IPv4 address (network
    // order); false with the system's text in error.
    bool resolve(const std::string& host, uint32_t& address, std::string& error);
    bool connect(int socket, uint32_t address, unsigned port);
    // Listens on the loopback-or-any address; port 0 picks a free one, which
    // bound_port then tells.
    bool listen(int socket, unsigned port, bool loopback_only);
    // Listens on one IPv4 address (network order, as resolve gives it).
    bool listen_on(int socket, uint32_t address, unsigned port);
    unsigned bound_port(int socket);
    // The accepted socket or INVALID; peer as "host" and port.
    int accept(int socket, std::string& peer_host, unsigned& peer_port);

    enum class Wait { READY, TIMEOUT, FAILED };
    // Waits up to the byte wait for data to read; wait_ms below 0 waits for ever.
    Wait wait_readable(int socket) { return wait_readable(socket, byte_wait_ms_); }
    Wait wait_readable(int socket, int wait_ms);
    // Receives up to size bytes: the count, 0 when the peer closed, below 0 on error.
    long receive(int socket, char* buffer, size_t size);
    // Sends everything; false on error.
    bool send_all(int socket, const char* data, size_t size);
    // Ends both directions, so that a thread blocked on the socket wakes up.
    void shutdown(int socket);
    void close(int socket);

    // The current error number and the system's text for an error number.
    int last_error() const;
    std::string error_text(int error) const;

private:
    int byte_wait_ms_;
    int answer_wait_ms_;
};

}  // namespace korva
