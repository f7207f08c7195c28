// The last-error text that every fallible object keeps. Only the command level
// prints; lower layers fail() and return the flag.
#pragma once

#include <cstdarg>
#include <string>

// The Windows build formats with the C99 printf of its runtime
// (__USE_MINGW_ANSI_STDIO), so the checks follow those rules there too.
#ifdef _WIN32
#define FWSUITE_PRINTF(fmt_index, first_arg) __attribute__((format(gnu_printf, fmt_index, first_arg)))
#else
#define FWSUITE_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#endif

// printf-style formatting into a buffer that starts at 1024 bytes and doubles
// until the text fits.
std::string format_text(const char* fmt, ...) FWSUITE_PRINTF(1, 2);
std::string vformat_text(const char* fmt, va_list args);

class LastError {
public:
    // Replaces the text and returns false, so that `return fail(...)` reads well.
    bool fail(const char* fmt, ...) FWSUITE_PRINTF(2, 3);
    // Takes over a text that came from elsewhere (never used as a format).
    bool fail_text(const std::string& text) {
        text_ = text;
        return false;
    }
    const char* err() const { return text_.c_str(); }
    const std::string& err_text() const { return text_; }
    void clear_error() { text_.clear(); }

private:
    std::string text_;
};
