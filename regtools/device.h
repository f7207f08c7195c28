// What the register tools share: the open device and how they report the
// library's failures.
#pragma once

#include "devaccess/device_handle.h"

// "<prefix>: <text>\n" on standard error, as perror prints it, with the
// library's own texts for its I2C error codes.
void print_system_error(const char* prefix, int err);

// A slave address as the user typed it, deliberately unchecked: its leading
// number with automatic base, 0 when it does not start with one.
unsigned long unchecked_number(const char* text);
