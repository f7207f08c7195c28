#include "netburn/client_socket.h"

#include <algorithm>

#include "netburn/korva_error.h"
#include "netburn/messages.h"

#define KORVA_UNIT "korvaconn"

namespace {

const std::string NEW_BUF = "NEW_BUF";
const std::string END_BUF = "END_BUF";
const std::string CONT_BUF = "CONT_BUF";
const std::string TO_BE_CONT = "TO_BE_CONT";
const std::string NS_CONTINUE = "NsContinue";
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
    Budget unbounded;
    return readLine(unbounded);
}

std::string ClientSocket::readLine(Budget& budget) {
    using namespace std::chrono;
    std::string line;
    size_t count = 0;
    for (;;) {
        if (pending_at_ == pending_.size()) {
            pending_.clear();
            pending_at_ = 0;
            int wait = layer_.byte_wait_ms();
            bool answer_late = false;
            if (budget.wait_ms >= 0) {
                const auto left = duration_cast<milliseconds>(budget.deadline - steady_clock::now()).count();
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
        if (budget.bytes == 0) KORVA_FAIL(netburn_msg::ERR_RESPONSE_TOO_LARGE, host_.c_str(), port_);
        --budget.bytes;
        if (c == '\n') return line;
        if (++count > MAX_LINE) KORVA_FAIL(netburn_msg::ERR_RESPONSE_TOO_LARGE, host_.c_str(), port_);
        if (c != '\r') line += c;
    }
}

void ClientSocket::send(const std::string& message) {
    sendLines({NEW_BUF, message, END_BUF});
}

void ClientSocket::Respond(const std::string& message) {
    size_t position = 0;
    bool first = true;
    for (;;) {
        const size_t left = message.size() - position;
        size_t length = left;
        const bool last = left <= CHUNK;
        if (!last) {
            const size_t feed = message.find('\n', position + CHUNK);
            length = feed == std::string::npos ? CHUNK : feed - position;
        }
        const std::string_view chunk = std::string_view(message).substr(position, length);
        sendLines({first ? NEW_BUF : CONT_BUF, chunk, last ? END_BUF : TO_BE_CONT});
        if (last) return;
        const std::string answer = receive({CONTINUE_ANSWER_BYTES, layer_.answer_wait_ms()});
        if (answer != NS_CONTINUE) KORVA_FAIL(netburn_msg::ERR_CONT_PROTOCOL, answer.c_str());
        position += length;
        first = false;
    }
}

std::string ClientSocket::receive(const AnswerBounds& bounds) {
    Budget budget{bounds.max_bytes, bounds.wait_ms,
                  std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(bounds.wait_ms, 0))};
    std::string response;
    for (;;) {
        const std::string line = readLine(budget);
        if (line == END_BUF) return response;
        if (line == NEW_BUF) response.clear();
        else if (line == TO_BE_CONT) send(NS_CONTINUE);
        else if (line != CONT_BUF) response += line;
    }
}

namespace Response {

namespace {

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool isError(const std::string& response) {
    return response != "ACK" && (starts_with(response, "ERROR") || starts_with(response, "TARGET_ERROR"));
}

std::string errorText(const std::string& response) {
    if (!starts_with(response, "ERROR") && !starts_with(response, "TARGET_ERROR"))
        return format_text(netburn_msg::ERR_NO_DESCRIPTION, response.c_str());
    const std::vector<std::string> e = TclSplit(response);
    if (e.size() < 2) return format_text(netburn_msg::ERR_NO_DESCRIPTION, response.c_str());
    if (e.size() == 2) return e[1];
    std::string text = e[2];
    for (size_t i = 3; i < e.size(); ++i) text += ":" + e[i];
    return text;
}

std::vector<std::string> TclSplit(const std::string& t) {
    std::vector<size_t> starts, ends;
    int depth = 0;
    bool in_word = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '{') {
            if (in_word) KORVA_FAIL(netburn_msg::ERR_SPLIT_BRACE, t.c_str(), i);
            if (depth == 0) starts.push_back(i + 1);
            ++depth;
        } else if (c == '}') {
            // Past a stray closing brace the depth would go negative and the rest of the
            // text would vanish or stick to a word, a list that only looks read.
            if (depth == 0) KORVA_FAIL(netburn_msg::ERR_SPLIT_STRAY_CLOSE, t.c_str(), i);
            --depth;
            if (depth == 0) ends.push_back(i);
        } else if (depth == 0) {
            if (!in_word && !is_blank(c)) {
                starts.push_back(i);
                in_word = true;
            } else if (in_word && is_blank(c)) {
                ends.push_back(i);
                in_word = false;
            }
        }
    }
    if (in_word) ends.push_back(t.size());
    if (starts.size() != ends.size())
        KORVA_FAIL(netburn_msg::ERR_SPLIT_UNBALANCED, t.c_str(), starts.size(), ends.size());
    std::vector<std::string> elements;
    for (size_t i = 0; i < starts.size(); ++i) {
        if (ends[i] < starts[i]) KORVA_FAIL(netburn_msg::ERR_SPLIT_UNBALANCED, t.c_str(), starts.size(), ends.size());
        elements.push_back(t.substr(starts[i], ends[i] - starts[i]));
    }
    return elements;
}

}  // namespace Response
