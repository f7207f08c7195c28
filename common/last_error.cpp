#include "common/last_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

std::string vformat_text(const char* fmt, va_list args) {
    std::vector<char> buf(1024);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = vsnprintf(buf.data(), buf.size(), fmt, copy);
        va_end(copy);
        // An empty text would report a failure without a reason: say that the
        // message itself could not be made, and which one it was.
        if (n < 0) return std::string("message could not be formatted (") + strerror(errno) + "): " + fmt;
        if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

std::string format_text(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat_text(fmt, args);
    va_end(args);
    return s;
}

bool LastError::fail(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    text_ = vformat_text(fmt, args);
    va_end(args);
    return false;
}
