/*
 * Moves whole messages over a socket as lines of text. Incoming bytes collect in pending_,
 * read_line cuts them into lines and korva::Assembly joins those into a message; answers go out
 * through send_lines. Bytes received beyond one message stay in pending_ for the next call, so a
 * connection must keep to one SessionLink.
 */
#include "tools/korvasim/session_link.h"

#include "korva/framing.h"

namespace {

// Lines of an answer in one piece; the client joins them.
constexpr size_t LINE = 65536;

}  // namespace

SessionLink::SessionLink(const korva::SocketLayer& layer, int socket, size_t max_message)
    : layer_(layer), socket_(socket), max_message_(max_message) {}

SessionLink::Got SessionLink::read_line(std::string& line, size_t& budget) {
    line.clear();
    for (;;) {
        if (pending_at_ == pending_.size()) {
            char block[65536];
            const long n = layer_.receive(socket_, block, sizeof block);
            // A closed connection and a failed receive end the session alike.
            if (n <= 0) return Got::ENDED;
            pending_.assign(block, size_t(n));
            pending_at_ = 0;
        }
        // The budget spans all lines of a message and counts line ends too. A message of exactly
        // the maximum passes; the next byte is refused.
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
    korva::Assembly assembly;
    std::string line;
    for (;;) {
        const Got got = read_line(line, budget);
        if (got != Got::MESSAGE) return got;
        switch (assembly.take(line)) {
        case korva::Assembly::Step::DONE: message = std::move(assembly.message()); return Got::MESSAGE;
        case korva::Assembly::Step::CONTINUE:
            if (!send_lines(korva::framed(korva::NS_CONTINUE))) return Got::ENDED;
            break;
        case korva::Assembly::Step::MORE: break;
        }
    }
}

bool SessionLink::send(const std::string& answer, bool split) {
    const std::string_view text(answer);
    if (!split) {
        std::vector<std::string_view> lines{korva::NEW_BUF};
        // The test for at == 0 gives an empty answer one empty line between the markers. An answer
        // of 100000 bytes goes out as lines of 65536 and 34464.
        for (size_t at = 0; at < text.size() || at == 0; at += LINE) lines.push_back(text.substr(at, LINE));
        lines.push_back(korva::END_BUF);
        return send_lines(lines);
    }
    for (korva::Chunks chunks(text);; chunks.next()) {
        if (!send_lines(chunks.lines())) return false;
        if (chunks.last()) return true;
        std::string reply;
        // Anything but a continuation request here ends the sending as a failure.
        if (receive(reply) != Got::MESSAGE || reply != korva::NS_CONTINUE) return false;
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
