/*
 * Passes the arguments after argv[0] on and exits with vtsim_main's status.
 */
#include "tools/vtsim.h"

int main(int argc, char** argv) { return vtsim_main(std::vector<std::string>(argv + 1, argv + argc)); }
