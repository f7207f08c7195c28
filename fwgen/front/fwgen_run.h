// One run of the image creator: the command line, then the firmware source,
// its definitions, the configuration files and assignments, and the image.
#pragma once

#include "fwgen/front/run_image.h"

// Returns the exit status: 0 after help, version, a printed firmware version
// or a successful run; 1 otherwise.
int fwgen_main(int argc, const char* const* argv, ImageFactory& images);
