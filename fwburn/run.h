// fwburn's run sequence: from the argument vector to the exit status.
#pragma once

// Parses, checks, opens the device and the image file, runs the command and
// always cleans up (GPIO restored, semaphore released) before returning.
namespace fwburn {

int run_fwburn(int argc, char** argv);

// The SIGINT/SIGTERM/SIGHUP handler: the run is never cut short, only told about.
void no_interrupt_handler(int sig);

}  // namespace fwburn
