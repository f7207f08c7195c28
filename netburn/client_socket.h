// ClientSocket: the line transport to the KORVA server and the message
// framing with its continuation handshake. Lines end with a line feed; a
// message travels as "NEW_BUF", its lines, "END_BUF". The simulated server
// speaks through the same class on the socket it accepted.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netburn/socket_layer.h"

// How much a response may bring and how long it may take as a whole; a peer
// that exceeds either is taken for a runaway.
struct AnswerBounds {
    size_t max_bytes = SIZE_MAX;
    int wait_ms = -1;  // below 0: no deadline beyond each byte's wait
};

class ClientSocket {
public:
    // Longest line a peer may send before it is taken for a runaway.
    static constexpr size_t MAX_LINE = 0x1000000;
    // Characters per chunk of a message sent with continuation.
    static constexpr size_t CHUNK = 4000;

    // Starts the socket library and creates the socket; raises on failure.
    explicit ClientSocket(const SocketLayer& layer = SocketLayer());
    // Takes over a connected socket (the simulated server's side of a session).
    ClientSocket(const SocketLayer& layer, int connected, std::string peer_host, unsigned peer_port);
    ~ClientSocket();
    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;

    // 0 on success; 1 without a socket. Raises when the host cannot be
    // resolved or connected.
    int connect(const std::string& host, unsigned port);

    void sendLine(const std::string& text);
    // Several lines in one write: a message sent line by line waits on every
    // line after the first for the peer's delayed acknowledgement.
    void sendLines(const std::vector<std::string_view>& lines);
    std::string readLine();
    // One message in one piece: NEW_BUF, the message, END_BUF.
    void send(const std::string& message);
    // One message of any length, in chunks with continuation.
    void Respond(const std::string& message);
    // One complete response; answers the peer's continuation requests.
    std::string receive(const AnswerBounds& bounds = {});

    const std::string& host() const { return host_; }
    unsigned port() const { return port_; }
    // Ends the connection at once (another thread's blocked read returns).
    void shutdown();

private:
    // What is left of a response's bounds while its lines are read.
    struct Budget {
        size_t bytes = SIZE_MAX;
        int wait_ms = -1;
        std::chrono::steady_clock::time_point deadline;
    };
    std::string readLine(Budget& budget);

    SocketLayer layer_;
    bool started_ = false;
    int socket_ = SocketLayer::INVALID;
    std::string host_;
    unsigned port_ = 0;
    // Bytes received but not yet taken by readLine.
    std::string pending_;
    size_t pending_at_ = 0;
};

// Response classification and list splitting.
namespace Response {

// Not "ACK" and beginning with "ERROR" or "TARGET_ERROR".
bool isError(const std::string& response);
// The description of an error response.
std::string errorText(const std::string& response);
// Splits a brace list into its elements; raises on unbalanced braces or a
// brace inside a word.
std::vector<std::string> TclSplit(const std::string& text);

}  // namespace Response
