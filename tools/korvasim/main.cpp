/*
 * Passes the arguments, without the program name, to korvasim_main.
 */
#include "tools/korvasim/korvasim.h"

int main(int argc, char** argv) { return korvasim_main(std::vector<std::string>(argv + 1, argv + argc)); }
