// How korvasim reaches a simulated device: the adapter's flash through the
// flash burner's flash kinds, all through the device access library. This is
// the one file that knows those layers' calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/last_error.h"

namespace fwburn {
class FlashDevice;
}
namespace eeburn {
class Eeprom;
}

struct DeviceIdentity {
    uint32_t dev_id = 0;
    bool is_switch = false;
    int ports = 0;
};

// The device's id and kind, read from its id register.
bool identify_device(const std::string& name, DeviceIdentity& out, LastError& err);

struct FirmwareIdentity {
    uint64_t guids[4] = {};  // node, port 1, port 2, system image
    std::string vsd;
};

// The GUIDs and VSD of the image on an adapter's flash.
bool read_firmware_identity(const std::string& name, FirmwareIdentity& out, LastError& err);
// The GUIDs and board serial number of the image in a switch's first EEPROM.
bool read_switch_identity(const std::string& name, FirmwareIdentity& out, std::string& bsn, LastError& err);

// An adapter's flash, open (with the flash semaphore) for the length of one request.
class AdapterFlash : public LastError {
public:
    AdapterFlash();
    ~AdapterFlash();

    bool open(const std::string& name);
    uint32_t sector_size() const;
    uint32_t size() const;
    bool read(uint32_t offset, uint32_t length, std::vector<uint8_t>& out);
    // After the write the range holds exactly the data: each touched sector
    // that needs a bit raised is erased first, keeping its bytes outside the range.
    bool write(uint32_t offset, const std::vector<uint8_t>& data);
    // Erases the sector holding the offset.
    bool erase(uint32_t offset);
    // The GUIDs and VSD of the image on the flash.
    bool identity(FirmwareIdentity& out);

private:
    std::unique_ptr<fwburn::FlashDevice> flash_;
};

// A switch's EEPROMs, open for the length of one request: offsets inside the
// EEPROM at an I2C address, as the switch burner's device layer reaches them.
class SwitchEeproms : public LastError {
public:
    SwitchEeproms();
    ~SwitchEeproms();

    bool open(const std::string& name);
    bool read(uint8_t i2c_address, uint32_t offset, uint32_t length, std::vector<uint8_t>& out);
    bool write(uint8_t i2c_address, uint32_t offset, const std::vector<uint8_t>& data);

private:
    std::unique_ptr<eeburn::Eeprom> eeprom_;
};
