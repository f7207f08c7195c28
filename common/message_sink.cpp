/*
 * Routes each message to the redirect function if one is set, else to the stream, else nowhere.
 */
#include "common/message_sink.h"

#include <cstdarg>
#include <utility>

MessageSink& MessageSink::standard() {
    static MessageSink sink(stdout);
    return sink;
}

MessageSink& MessageSink::silent() {
    static MessageSink sink(nullptr);
    return sink;
}

void MessageSink::print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    if (target_) target_(vformat_text(fmt, args).c_str());
    else if (to_) vfprintf(to_, fmt, args);
    va_end(args);
}

void MessageSink::text(const std::string& text) {
    if (target_) target_(text.c_str());
    else if (to_) fputs(text.c_str(), to_);
}

void MessageSink::flush() {
    // Texts given to a function bypass the stream, so nothing is flushed then.
    if (!target_ && to_) fflush(to_);
}

// Passing the returned function back in later undoes the redirection.
MessageSink::Target MessageSink::redirect(Target target) { return std::exchange(target_, std::move(target)); }
