// Where the image creator's warnings and traces go: standard output, or a sink
// of the caller's. The run owns one and hands it to every object that prints.
#pragma once

#include <functional>
#include <utility>

#include "common/last_error.h"

class FwgenOutput {
public:
    using Sink = std::function<void(const char* text)>;

    // Prints to standard output.
    FwgenOutput() = default;
    explicit FwgenOutput(Sink sink) : sink_(std::move(sink)) {}
    FwgenOutput(const FwgenOutput&) = delete;
    FwgenOutput& operator=(const FwgenOutput&) = delete;

    void print(const char* fmt, ...) FWSUITE_PRINTF(2, 3);

    // The embedded interpreter buffers its own output, so while it runs it
    // sends the messages through that buffer to keep their order. Installs a
    // sink (an empty one: standard output); returns the previous one.
    Sink redirect(Sink sink);

private:
    Sink sink_;
};
