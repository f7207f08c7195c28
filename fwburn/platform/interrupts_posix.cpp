#ifndef _WIN32
#include "fwburn/platform/interrupts.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace fwburn {

void route_interrupts(void (*handler)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A question waiting for its answer keeps waiting after the warning.
    action.sa_flags = SA_RESTART;
    // A closed terminal (SIGHUP) must not cut a burn short either.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

void write_stdout_unbuffered(const char* text, size_t length) {
    ssize_t ignored = write(STDOUT_FILENO, text, length);
    (void)ignored;
}

void survive_closed_output() { signal(SIGPIPE, SIG_IGN); }

}  // namespace fwburn
#endif
