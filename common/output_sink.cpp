/*
 * Prints formatted or plain text to a stream, or drops it when the stream is null; standard() and
 * silent() each share one instance.
 */
#include "common/output_sink.h"

#include <cstdarg>

OutputSink& OutputSink::standard() {
    static OutputSink sink(stdout);
    return sink;
}

OutputSink& OutputSink::silent() {
    static OutputSink sink(nullptr);
    return sink;
}

void OutputSink::print(const char* fmt, ...) {
    // Returns before the argument list is started.
    if (!to_) return;
    va_list args;
    va_start(args, fmt);
    vfprintf(to_, fmt, args);
    va_end(args);
}

void OutputSink::text(const std::string& text) {
    if (to_) fputs(text.c_str(), to_);
}

void OutputSink::flush() {
    if (to_) fflush(to_);
}
