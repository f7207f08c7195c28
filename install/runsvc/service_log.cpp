/*
 * Appends each message to the log under a line with the local time. Formatted text is built first
 * and then goes through the plain write, which does the locking and the file work.
 */
#include "install/runsvc/service_log.h"

#include <cstdio>
#include <ctime>

#include "install/runsvc/runsvc_messages.h"

namespace {

std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    return tm;
}

}  // namespace

void ServiceLog::write(const std::string& message) {
    std::lock_guard<std::mutex> hold(lock_);
    if (path_.empty()) return;
    FILE* f = std::fopen(path_.c_str(), "a");
    if (!f) return;
    const std::tm tm = local_now();
    // tm counts months from 0 and years from 1900, so March 2024 is held as 2 and 124.
    std::fprintf(f, runsvc_msg::LOG_STAMP, tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                 tm.tm_sec);
    std::fprintf(f, runsvc_msg::LOG_MESSAGE, message.c_str());
    std::fclose(f);
}

void ServiceLog::printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = vformat_text(fmt, args);
    va_end(args);
    write(text);
}
