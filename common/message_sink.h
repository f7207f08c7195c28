// Where a layer prints its messages, tables and progress: a stream (standard
// output), a function of the caller's (a test collecting the text, an embedded
// interpreter that keeps the order of its own output), or nowhere for a caller
// that runs the layer silently (a burn that verifies its image first, say).
// The front end owns the choice; the layers below print only through the sink
// they are given, so that any program or test can drive them without global
// switches.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "common/last_error.h"

class MessageSink {
public:
    using Target = std::function<void(const char* text)>;

    // Prints to standard output.
    MessageSink() : MessageSink(stdout) {}
    // Prints to the stream; null prints nothing.
    explicit MessageSink(FILE* to) : to_(to) {}
    // Hands every text to the function.
    explicit MessageSink(Target target) : to_(stdout), target_(std::move(target)) {}
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;

    static MessageSink& standard();
    static MessageSink& silent();

    void print(const char* fmt, ...) FWSUITE_PRINTF(2, 3);
    // A text that came from elsewhere, printed as it is.
    void text(const std::string& text);
    void flush();
    bool shown() const { return to_ != nullptr || target_; }

    // Sends the texts to a function from now on (an empty one: back to the
    // stream); returns the function they went to before.
    Target redirect(Target target);

private:
    FILE* to_;
    Target target_;
};
