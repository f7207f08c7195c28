/*
 * Hands the command line to vwrite_main and exits with its result.
 */
#include "regtools/register_access.h"

int main(int argc, char** argv) {
    return vwrite_main(argc, argv);
}
