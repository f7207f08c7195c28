/*
 * Hands the command line to vread_main and exits with its result.
 */
#include "regtools/register_access.h"

int main(int argc, char** argv) {
    return vread_main(argc, argv);
}
