#include "fwburn/run.h"

int main(int argc, char** argv) { return run_fwburn(argc, argv); }
