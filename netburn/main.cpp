/*
 * Hands the program name and the remaining arguments to netburn_main.
 */
#include "netburn/netburn_run.h"

int main(int argc, char** argv) { return netburn_main(argv[0], std::vector<std::string>(argv + 1, argv + argc)); }
