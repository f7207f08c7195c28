// What the register tools share: the open device and how they report the
// library's failures.
#pragma once

#include "devaccess/vtcr.h"

// A device handle owned for the run; closed on every way out.
class Device {
public:
    explicit Device(DeviceHandle* handle) : handle_(handle) {}
    ~Device() {
        if (handle_) vclose(handle_);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    DeviceHandle* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    DeviceHandle* handle_;
};

// "<prefix>: <text>\n" on standard error, as perror prints it, with the
// library's own texts for its I2C error codes.
void print_system_error(const char* prefix, int err);

// A slave address as the user typed it, deliberately unchecked: its leading
// number with automatic base, 0 when it does not start with one.
unsigned long unchecked_number(const char* text);
