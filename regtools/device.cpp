/*
 * Prints library error codes on standard error and converts typed text to numbers with strtoul.
 */
#include "regtools/device.h"

#include <cstdio>
#include <cstdlib>

#include "regtools/regtools_messages.h"

void print_system_error(const char* prefix, int err) {
    fprintf(stderr, regtools_msg::SYSTEM_ERROR, prefix, vtcr_strerror(err));
}

unsigned long unchecked_number(const char* text) {
    return strtoul(text, nullptr, 0);
}
