#ifdef _WIN32
#include "fwburn/platform/interrupts.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace fwburn {

namespace {

std::atomic<void (*)(int)> routed{nullptr};

// Runs on a thread of its own that the system starts for the event; returning
// TRUE keeps the process alive where the event allows it.
BOOL WINAPI on_console_event(DWORD) {
    void (*handler)(int) = routed.load();
    if (handler && handler != SIG_IGN && handler != SIG_DFL) handler(SIGINT);
    return TRUE;
}

}  // namespace

void route_interrupts(void (*handler)(int)) {
    static const bool installed = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
    (void)installed;
    routed.store(handler);
}

void write_stdout_unbuffered(const char* text, size_t length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, DWORD(length), &written, nullptr);
}

// Writing to a pipe whose reader has gone fails with an error here anyway.
void survive_closed_output() {}

}  // namespace fwburn
#endif
