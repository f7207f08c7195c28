// What the library needs of a way to reach devices. The simulator is one
// backend; real hardware would be another, behind the same calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtcr {

class Backend {
public:
    virtual ~Backend() = default;
    virtual int kind() const = 0;
    virtual int remote_link() const { return -1; }
    // The device's path on this host; empty when it has none.
    virtual const std::string& path() const {
        static const std::string none;
        return none;
    }
    // Each returns 0 or an errno value. The slave is the handle's current I2C slave.
    virtual int read4(uint8_t slave, uint32_t offset, uint32_t& value) = 0;
    virtual int write4(uint8_t slave, uint32_t offset, uint32_t value) = 0;
    virtual int read_bytes(uint8_t slave, uint32_t offset, uint8_t* buffer, int length) = 0;
    virtual int write_bytes(uint8_t slave, uint32_t offset, const uint8_t* buffer, int length) = 0;
};

struct DeviceEntry {
    std::string name;  // "/dev/vdt/NAME"
    int kind;
};

// Register address bytes sent to an I2C slave for a vopend type code, -1 for an unknown code.
int address_width_of(int type_code);

// The simulator backend: opens the named device (null with err set on failure)
// and lists the devices there are.
std::unique_ptr<Backend> open_simulated(const std::string& name, int address_width, int& err);
std::vector<DeviceEntry> list_simulated();

}  // namespace vtcr
