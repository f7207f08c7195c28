/*
 * Derives a device's record path by adding ".lock" to its own.
 */
#include "common/owner_lock.h"

std::string owner_lock_path(const char* device_path) {
    if (!device_path || !*device_path) return "";
    return std::string(device_path) + ".lock";
}
