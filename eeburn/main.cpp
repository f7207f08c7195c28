#include "eeburn/run.h"

int main(int argc, char** argv) { return run_eeburn(argc, argv); }
