/*
 * Carries framed messages over one stream socket. sendLines joins outgoing text into a single
 * write, for send and Respond alike. Incoming bytes land in pending_, readLine hands them out a
 * line at a time, and receive feeds those lines to an Assembly until a message is complete.
 * Respond and receive each use the other direction in mid-message, since a chunk needs its answer
 * before the next one goes out. Failed sends and reads raise through KORVA_FAIL.
 */
#include "netburn/client_socket.h"

#include <algorithm>

#include "korva/framing.h"
#include "korva/korva_error.h"
#include "netburn/messages.h"

#define KORVA_UNIT "korvaconn"

using korva::SocketLayer;

namespace {

// The continuation answer is one short word; room for its framing and some slack.
constexpr size_t CONTINUE_ANSWER_BYTES = 4096;

}  // namespace

ClientSocket::ClientSocket(const SocketLayer& layer) : layer_(layer) {
    const int rc = layer_.startup();
    if (rc != 0) KORVA_FAIL(netburn_msg::ERR_SOCKET_STARTUP, rc);
    started_ = true;
    socket_ = layer_.open_stream();
    if (socket_ == SocketLayer::INVALID) KORVA_FAIL(netburn_msg::ERR_SOCKET_CREATE);
    if (!layer_.set_reuse_address(socket_)) KORVA_FAIL(netburn_msg::ERR_SOCKET_REUSE);
}

// started_ stays false here, so the destructor closes the adopted socket but does not call
// cleanup().
ClientSocket::ClientSocket(const SocketLayer& layer, int connected, std::string peer_host, unsigned peer_port)
    : layer_(layer), socket_(connected), host_(std::move(peer_host)), port_(peer_port) {}

ClientSocket::~ClientSocket() {
    layer_.close(socket_);
    if (started_) layer_.cleanup();
}

int ClientSocket::connect(const std::string& host, unsigned port) {
    if (socket_ == SocketLayer::INVALID) return 1;
    uint32_t address = 0;
    std::string error;
    if (!layer_.resolve(host, address, error)) KORVA_FAIL(netburn_msg::ERR_RESOLVE, host.c_str(), error.c_str());
    if (!layer_.connect(socket_, address, port))
        KORVA_FAIL(netburn_msg::ERR_CONNECT, host.c_str(), port, layer_.last_error());
    // Stored only after a successful connect; the read errors name the peer by these two.
    host_ = host;
    port_ = port;
    return 0;
}

void ClientSocket::shutdown() { layer_.shutdown(socket_); }

void ClientSocket::sendLine(const std::string& text) { sendLines({text}); }

void ClientSocket::sendLines(const std::vector<std::string_view>& lines) {
    std::string bytes;
    for (std::string_view line : lines) {
        bytes += line;
        bytes += '\n';
    }
    if (!layer_.send_all(socket_, bytes.data(), bytes.size()))
        KORVA_FAIL(netburn_msg::ERR_SEND, layer_.error_text(layer_.last_error()).c_str());
}

// Bytes are fetched in blocks, but the wait applies to each byte that has not
// arrived yet, so a slow peer gets the full wait for every byte.
std::string ClientSocket::readLine() {
    // The default Budget has SIZE_MAX bytes and a negative wait, which leaves the byte wait and
    // MAX_LINE as the limits.
    Budget unbounded;
    return readLine(unbounded);
}

std::string ClientSocket::readLine(Budget& budget) {
    using namespace std::chrono;
    std::string line;
    size_t count = 0;
    for (;;) {
        // The deadline is checked only when the buffer is empty, so bytes already received are
        // handed out even after it has passed. What is left behind a line stays for the next call.
        if (pending_at_ == pending_.size()) {
            pending_.clear();
            pending_at_ = 0;
            int wait = layer_.byte_wait_ms();
            bool answer_late = false;
            if (budget.wait_ms >= 0) {
                const auto left = duration_cast<milliseconds>(budget.deadline - steady_clock::now()).count();
                // The shorter wait wins, and answer_late remembers which one it was, so that a
                // timeout gets the right message. With a byte wait of 1000 ms and 200 ms left, the
                // wait is 200; past the deadline it is 0, not negative.
                if (wait < 0 || left <= wait) {
                    wait = int(std::max<long long>(left, 0));
                    answer_late = true;
                }
            }
            const SocketLayer::Wait waited = layer_.wait_readable(socket_, wait);
            if (waited == SocketLayer::Wait::TIMEOUT && answer_late)
                KORVA_FAIL(netburn_msg::ERR_ANSWER_DEADLINE, host_.c_str(), port_, budget.wait_ms / 1000.0);
            switch (waited) {
            case SocketLayer::Wait::FAILED:
                KORVA_FAIL(netburn_msg::ERR_SELECT, layer_.error_text(layer_.last_error()).c_str());
            case SocketLayer::Wait::TIMEOUT: KORVA_FAIL(netburn_msg::ERR_READ_TIMEOUT, host_.c_str(), port_);
            case SocketLayer::Wait::READY:
                break;
            }
            char block[65536];
            const long n = layer_.receive(socket_, block, sizeof block);
            if (n < 0)
                KORVA_FAIL(netburn_msg::ERR_RECEIVE, host_.c_str(), port_,
                           layer_.error_text(layer_.last_error()).c_str());
            if (n == 0) KORVA_FAIL(netburn_msg::ERR_RECEIVE, host_.c_str(), port_, netburn_msg::TXT_CONNECTION_CLOSED);
            pending_.assign(block, size_t(n));
        }
        const char c = pending_[pending_at_++];
        // Line ends count too: with a budget of 4096 the 4097th byte raises.
        if (budget.bytes == 0) KORVA_FAIL(netburn_msg::ERR_RESPONSE_TOO_LARGE, host_.c_str(), port_);
        --budget.bytes;
        if (c == '\n') return line;
        // The line feed has already returned, so a line of exactly MAX_LINE bytes passes; a
        // carriage return counts although it is dropped.
        if (++count > MAX_LINE) KORVA_FAIL(netburn_msg::ERR_RESPONSE_TOO_LARGE, host_.c_str(), port_);
        if (c != '\r') line += c;
    }
}

void ClientSocket::send(const std::string& message) { sendLines(korva::framed(message)); }

void ClientSocket::Respond(const std::string& message) {
    for (korva::Chunks chunks(message);; chunks.next()) {
        sendLines(chunks.lines());
        // Only a chunk with more to follow is answered; a wait after the last one would take the
        // peer's next message for a continuation answer.
        if (chunks.last()) return;
        const std::string answer = receive({CONTINUE_ANSWER_BYTES, layer_.answer_wait_ms()});
        if (answer != korva::NS_CONTINUE) KORVA_FAIL(netburn_msg::ERR_CONT_PROTOCOL, answer.c_str());
    }
}

std::string ClientSocket::receive(const AnswerBounds& bounds) {
    // One budget serves the whole response, across its continuations. A negative wait_ms is
    // clamped only for the deadline; budget.wait_ms keeps it, and readLine then ignores the
    // deadline.
    Budget budget{bounds.max_bytes, bounds.wait_ms,
                  std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(bounds.wait_ms, 0))};
    korva::Assembly assembly;
    for (;;) {
        switch (assembly.take(readLine(budget))) {
        case korva::Assembly::Step::DONE: return std::move(assembly.message());
        case korva::Assembly::Step::CONTINUE: send(std::string(korva::NS_CONTINUE)); break;
        case korva::Assembly::Step::MORE: break;
        }
    }
}
