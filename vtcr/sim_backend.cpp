// The simulator backend: a device name is a device file kept by vtsim.
#include <cerrno>

#include "devaccess/vtcr.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "vtcr/backend.h"

namespace vtcr {

namespace {

constexpr char DEV_PREFIX[] = "/dev/vdt/";

// Serves register devices and I2C adapters through one sim::Device; kind_ decides which path a
// word access takes. The device must be open before it is handed over, because the constructor
// asks it for its kind.
class SimBackend : public Backend {
public:
    // kind_ is read through device_, as the parameter has been moved from by then. This relies on
    // device_ being declared before kind_, since members are initialised in the order of
    // declaration.
    SimBackend(std::unique_ptr<sim::Device> device, std::string path, int address_width)
        : device_(std::move(device)), path_(std::move(path)), kind_(device_->handle_kind()),
          address_width_(address_width) {}

    int kind() const override { return kind_; }
    const std::string& path() const override { return path_; }

    int read4(uint8_t slave, uint32_t offset, uint32_t& value) override {
        // Register devices have no use for the slave address, so it is dropped here.
        if (kind_ != sim::KIND_I2C_ADAPTER) return device_->cr_read(offset, value);
        uint8_t bytes[4];
        const int err = device_->i2c_read(slave, offset, address_width_, bytes, 4);
        if (err == 0)
            value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
        return err;
    }

    int write4(uint8_t slave, uint32_t offset, uint32_t value) override {
        if (kind_ != sim::KIND_I2C_ADAPTER) return device_->cr_write(offset, value);
        // The most significant byte goes first, matching read4: 0xA1B2C3D4 is sent as A1 B2 C3 D4.
        const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        return device_->i2c_write(slave, offset, address_width_, bytes, 4);
    }

    int read_bytes(uint8_t slave, uint32_t offset, uint8_t* buffer, int length) override {
        return device_->i2c_read(slave, offset, address_width_, buffer, length);
    }

    int write_bytes(uint8_t slave, uint32_t offset, const uint8_t* buffer, int length) override {
        return device_->i2c_write(slave, offset, address_width_, buffer, length);
    }

private:
    std::unique_ptr<sim::Device> device_;
    std::string path_;
    int kind_;
    int address_width_;
};

// "/dev/vdt/NAME" or "NAME"; empty when the name cannot be a simulated device.
std::string simulated_name(const std::string& name) {
    std::string base = name;
    // sizeof counts the closing NUL, hence the - 1. A name shorter than the prefix simply compares
    // as different.
    if (base.compare(0, sizeof(DEV_PREFIX) - 1, DEV_PREFIX) == 0) base = base.substr(sizeof(DEV_PREFIX) - 1);
    return sim::valid_device_name(base) ? base : std::string();
}

}  // namespace

// The code is not the width itself: code 0 gives 2 and code 3 gives 0. Since 0 is a valid width,
// an unknown code shows only as -1.
int address_width_of(int type_code) {
    switch (type_code) {
    case 0: return 2;
    case 1: return 4;
    case 2: return 1;
    case 3: return 0;
    default: return -1;
    }
}

// err is written only on failure, so the caller must go by the returned pointer.
std::unique_ptr<Backend> open_simulated(const std::string& name, int address_width, int& err) {
    const std::string base = simulated_name(name);
    if (base.empty()) {
        err = ENOENT;
        return nullptr;
    }
    auto device = std::make_unique<sim::Device>();
    std::string path = sim::device_file(base);
    if (!device->open(path)) {
        // A missing file is a missing device; anything else is a file we must not use.
        err = device->missing() ? ENOENT : EMEDIUMTYPE;
        return nullptr;
    }
    return std::make_unique<SimBackend>(std::move(device), std::move(path), address_width);
}

std::vector<DeviceEntry> list_simulated() {
    std::vector<DeviceEntry> entries;
    for (const std::string& name : sim::device_names()) {
        sim::Device device;
        // The kind is known only once the file is open, so a file that does not open is left out
        // of the list.
        if (!device.open(sim::device_file(name))) continue;
        entries.push_back({DEV_PREFIX + name, device.handle_kind()});
    }
    return entries;
}

}  // namespace vtcr
