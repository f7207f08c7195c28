// The ways a user or the system interrupts a run (Ctrl-C, a termination
// request, a closed terminal), routed to one handler: signals here, the
// console control handler on Windows.
#pragma once

#include <cstddef>

// `handler` gets every interruption from now on; SIG_IGN drops them.
namespace fwburn {

void route_interrupts(void (*handler)(int));
// Writes to standard output without stdio: safe inside the handler.
void write_stdout_unbuffered(const char* text, size_t length);
// Output whose reader has gone fails to write instead of ending the process.
void survive_closed_output();

}  // namespace fwburn
