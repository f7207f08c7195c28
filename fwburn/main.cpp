/*
 * Passes the arguments to run_fwburn; its status becomes the exit status.
 */
#include "fwburn/run.h"

int main(int argc, char** argv) { return fwburn::run_fwburn(argc, argv); }
