#include "tools/korvasim/session_link.h"

#include "netburn/client_socket.h"

namespace {

constexpr std::string_view NEW_BUF = "NEW_BUF", END_BUF = "END_BUF", CONT_BUF = "CONT_BUF",
                           TO_BE_CONT = "TO_BE_CONT", NS_CONTINUE = "NsContinue";

// Lines of an answer in one piece; the client joins them.
constexpr size_t LINE = 65536;

}  // namespace

SessionLink::SessionLink(const SocketLayer& layer, int socket, size_t max_message)
    : layer_(layer), socket_(socket), max_message_(max_message) {}

SessionLink::Got SessionLink::read_line(std::string& line, size_t& budget) {
    line.clear();
    for (;;) {
        if (pending_at_ == pending_.size()) {
            char block[65536];
            const long n = layer_.receive(socket_, block, sizeof block);
            if (n <= 0) return Got::ENDED;
            pending_.assign(block, size_t(n));
            pending_at_ = 0;
        }
        if (budget == 0) return Got::TOO_LONG;
        --budget;
        const char c = pending_[pending_at_++];
        if (c == '\n') return Got::MESSAGE;
        if (c != '\r') line += c;
    }
}

SessionLink::Got SessionLink::receive(std::string& message) {
    message.clear();
    size_t budget = max_message_;
    std::string line;
    for (;;) {
        const Got got = read_line(line, budget);
        if (got != Got::MESSAGE) return got;
        if (line == END_BUF) return Got::MESSAGE;
        if (line == NEW_BUF) message.clear();
        else if (line == TO_BE_CONT) {
            if (!send_lines({NEW_BUF, NS_CONTINUE, END_BUF})) return Got::ENDED;
        } else if (line != CONT_BUF) {
            message += line;
        }
    }
}

bool SessionLink::send(const std::string& answer, bool split) {
    const std::string_view text(answer);
    if (!split) {
        std::vector<std::string_view> lines{NEW_BUF};
        for (size_t at = 0; at < text.size() || at == 0; at += LINE) lines.push_back(text.substr(at, LINE));
        lines.push_back(END_BUF);
        return send_lines(lines);
    }
    for (size_t at = 0;; at += ClientSocket::CHUNK) {
        const bool last = text.size() - at <= ClientSocket::CHUNK;
        if (!send_lines({at == 0 ? NEW_BUF : CONT_BUF, text.substr(at, ClientSocket::CHUNK), last ? END_BUF : TO_BE_CONT}))
            return false;
        if (last) return true;
        std::string reply;
        if (receive(reply) != Got::MESSAGE || reply != NS_CONTINUE) return false;
    }
}

bool SessionLink::send_lines(const std::vector<std::string_view>& lines) {
    std::string bytes;
    for (std::string_view line : lines) {
        bytes += line;
        bytes += '\n';
    }
    return layer_.send_all(socket_, bytes.data(), bytes.size());
}
