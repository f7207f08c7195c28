/*
 * Hands the command line to vdtdump_main and exits with its result.
 */
#include "regtools/vdtdump.h"

int main(int argc, char** argv) {
    return vdtdump_main(argc, argv);
}
