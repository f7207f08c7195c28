#include "regtools/device.h"

#include <cstdio>
#include <cstdlib>

void print_system_error(const char* prefix, int err) {
    fprintf(stderr, "%s: %s\n", prefix, vtcr_strerror(err));
}

unsigned long unchecked_number(const char* text) {
    return strtoul(text, nullptr, 0);
}
