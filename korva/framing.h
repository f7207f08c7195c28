// How a message travels on the line stream, for both ends of the link.
// Every line ends with a line feed. A message goes out as "NEW_BUF", the
// message, "END_BUF". A long one goes in chunks: "NEW_BUF" before the first,
// "CONT_BUF" before each further one, "TO_BE_CONT" after each but the last,
// which ends with "END_BUF"; after each "TO_BE_CONT" the sender waits for the
// message "NsContinue" from its peer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

inline constexpr std::string_view NEW_BUF = "NEW_BUF";
inline constexpr std::string_view END_BUF = "END_BUF";
inline constexpr std::string_view CONT_BUF = "CONT_BUF";
inline constexpr std::string_view TO_BE_CONT = "TO_BE_CONT";
inline constexpr std::string_view NS_CONTINUE = "NsContinue";

// Characters per chunk of a message sent with continuation.
inline constexpr size_t CHUNK = 4000;

// The lines that carry a message in one piece.
std::vector<std::string_view> framed(std::string_view message);

// A message cut into the chunks of a continued send. A chunk is CHUNK
// characters, or runs on to the next line feed past them (which then starts
// the following chunk); the rest, when no longer, is the last.
class Chunks {
public:
    explicit Chunks(std::string_view message);

    // The lines of the current chunk, framing included.
    std::vector<std::string_view> lines() const;
    // Whether the current chunk is the last; otherwise the sender awaits the
    // continuation request before it goes on with next().
    bool last() const { return last_; }
    void next();

private:
    void cut();

    std::string_view message_;
    size_t position_ = 0;
    size_t length_ = 0;
    bool first_ = true;
    bool last_ = false;
};

// Collects one message from its lines as they arrive.
class Assembly {
public:
    enum class Step {
        MORE,      // read the next line
        CONTINUE,  // send the message "NsContinue", then read the next line
        DONE,      // the message is complete
    };

    // Takes one line (without its line feed): "NEW_BUF" starts the message
    // afresh, "END_BUF" ends it, "CONT_BUF" is passed over and any other line
    // is appended as it came, with no separator.
    Step take(std::string_view line);
    std::string& message() { return message_; }

private:
    std::string message_;
};

}  // namespace korva
