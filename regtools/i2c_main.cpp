/*
 * Passes the process arguments to i2c_main and returns its status.
 */
#include "regtools/i2c.h"

int main(int argc, char** argv) {
    return i2c_main(argc, argv);
}
