// A device handle owned by one object from its open until the object goes:
// every tool holds its device this way, so that no way out of a run leaves a
// handle (and a simulated device's mapping) behind.
#pragma once

#include <utility>

#include "devaccess/vtcr.h"

class ScopedDevice {
public:
    ScopedDevice() = default;
    // Takes over a handle that vopen or vopend gave; null is a closed device.
    explicit ScopedDevice(DeviceHandle* handle) : handle_(handle) {}
    ~ScopedDevice() { close(); }
    ScopedDevice(ScopedDevice&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ScopedDevice& operator=(ScopedDevice&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

    // Opens a CR-space device by name; false with errno set when it cannot.
    bool open(const char* name) {
        close();
        handle_ = vopen(name);
        return handle_ != nullptr;
    }
    void close() {
        if (handle_) vclose(handle_);
        handle_ = nullptr;
    }

    // Gives the handle up without closing it.
    DeviceHandle* release() { return std::exchange(handle_, nullptr); }
    DeviceHandle* get() const { return handle_; }
    bool is_open() const { return handle_ != nullptr; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    DeviceHandle* handle_ = nullptr;
};
