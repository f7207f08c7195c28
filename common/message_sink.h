// Where a layer prints its messages, tables and progress: standard output, or
// nowhere for a caller that runs the layer silently (a burn that verifies its
// image first, say). The front end owns the choice; the layers below print
// only through the sink they are given, so that any program or test can drive
// them without global switches.
#pragma once

#include <cstdio>
#include <string>

#include "common/last_error.h"

class MessageSink {
public:
    // Prints to the stream; null prints nothing.
    explicit MessageSink(FILE* to) : to_(to) {}

    static MessageSink& standard();
    static MessageSink& silent();

    void print(const char* fmt, ...) FWSUITE_PRINTF(2, 3);
    // A text that came from elsewhere, printed as it is.
    void text(const std::string& text);
    void flush();
    bool shown() const { return to_ != nullptr; }

private:
    FILE* to_;
};
