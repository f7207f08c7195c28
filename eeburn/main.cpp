/*
 * Passes the arguments to run_eeburn and returns its exit status.
 */
#include "eeburn/run.h"

int main(int argc, char** argv) { return eeburn::run_eeburn(argc, argv); }
