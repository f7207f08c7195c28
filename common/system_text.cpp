/*
 * Looks up the message Windows holds for an error code and cuts its tail in place.
 */
#ifdef _WIN32
#include "common/system_text.h"

#include <windows.h>

std::string system_error_text(unsigned long code) {
    char buffer[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code), 0,
                             buffer, sizeof buffer, nullptr);
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r' || buffer[n - 1] == '.')) --n;
    // Zero means either that the lookup failed or that trimming left nothing.
    if (n == 0) return "system error " + std::to_string(code);
    return std::string(buffer, n);
}
#endif
