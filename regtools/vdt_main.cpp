/*
 * Hands the command line to vdt_main and exits with its result.
 */
#include "regtools/vdt.h"

int main(int argc, char** argv) {
    return vdt_main(argc, argv);
}
