#include "common/message_sink.h"

#include <cstdarg>

MessageSink& MessageSink::standard() {
    static MessageSink sink(stdout);
    return sink;
}

MessageSink& MessageSink::silent() {
    static MessageSink sink(nullptr);
    return sink;
}

void MessageSink::print(const char* fmt, ...) {
    if (!to_) return;
    va_list args;
    va_start(args, fmt);
    vfprintf(to_, fmt, args);
    va_end(args);
}

void MessageSink::text(const std::string& text) {
    if (to_) fputs(text.c_str(), to_);
}

void MessageSink::flush() {
    if (to_) fflush(to_);
}
