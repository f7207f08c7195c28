// vtsim: creates, inspects and manipulates simulated devices.
#pragma once

#include <string>
#include <vector>

// Runs one vtsim command line (without the program name); returns the exit status.
int vtsim_main(const std::vector<std::string>& args);
