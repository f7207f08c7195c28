// eeburn's run sequence: from the argument vector to the exit status.
#pragma once

int run_eeburn(int argc, char** argv);
