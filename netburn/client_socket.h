// ClientSocket: the line transport to the KORVA server, framing its messages
// and answering the peer's continuation requests as the protocol frames them.
// A test's scripted server speaks through the same class on the socket it
// accepted.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korva/socket_layer.h"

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

    // Starts the socket library and creates the socket; raises on failure.
    explicit ClientSocket(const korva::SocketLayer& layer = korva::SocketLayer());
    // Takes over a connected socket (the simulated server's side of a session).
    ClientSocket(const korva::SocketLayer& layer, int connected, std::string peer_host, unsigned peer_port);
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

    korva::SocketLayer layer_;
    bool started_ = false;
    int socket_ = korva::SocketLayer::INVALID;
    std::string host_;
    unsigned port_ = 0;
    // Bytes received but not yet taken by readLine.
    std::string pending_;
    size_t pending_at_ = 0;
};
