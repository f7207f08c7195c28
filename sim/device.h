// A simulated device: the mapped state file and the register-level behaviour
// of the chip it stands for. CR-space accesses go through cr_read/cr_write,
// which give the modelled registers their side effects (semaphore, GPIO bank
// lines, flash gateways, EEPROM gateway); every other word is plain storage.
// Errors are errno values: EIO while the power is off, EINVAL for a bad
// address, VTCR-style I2C codes for bus failures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devaccess/cr_space.h"
#include "sim/catalogue.h"
#include "sim/qtest_peer.h"
#include "sim/state_file.h"

namespace sim {


// Silicon revision reported above the device id in the id words.
constexpr uint32_t ID_REVISION = 0x00A00000;
// Status field of the EEPROM gateway when a slave did not acknowledge.
constexpr uint32_t EE_STATUS_NACK = 1;

class Device : public LastError {
public:
    // Opens a device file; fails with the reason when it is not a device file of this version.
    bool open(const std::string& path);
    // Creates a device file from a configuration (see StateFile::create) and powers it on.
    bool create(const std::string& path, const DeviceConfig& config);
    // The last open failed because the device file does not exist.
    bool missing() const { return file_.missing(); }

    const DeviceConfig& config() const { return file_.header()->config; }
    StateHeader& state() { return *file_.header(); }
    int handle_kind() const;

    // CR-space words with their side effects. Return 0 or an errno value.
    int cr_read(uint32_t address, uint32_t& value);
    int cr_write(uint32_t address, uint32_t value);

    // Bytes on the device's I2C bus (the switch's EEPROM bus, or the bus of an I2C
    // adapter): address_width register address bytes, then the data. 0 or errno.
    // They live with the bus (i2c_bus.cpp), which this file does not include.
    int i2c_read(uint32_t slave, uint32_t address, int address_width, uint8_t* data, int length);
    int i2c_write(uint32_t slave, uint32_t address, int address_width, const uint8_t* data, int length);

    // Words as stored, without side effects (peeking the semaphore does not take it).
    bool peek(uint32_t address, uint32_t& value);
    bool poke(uint32_t address, uint32_t value);

    // Faults and power.
    void power_on();  // a power cycle: volatile state reset, flash and EEPROM bits kept
    void arm_power_cut(int64_t after_ops);
    void set_gateway_stuck(bool stuck);
    void set_semaphore_held(bool held);
    bool powered() const { return file_.header()->faults.power_off == 0; }

    // Flash and EEPROM bits.
    uint8_t* flash() { return file_.bytes() + config().flash_offset; }
    uint64_t flash_size() const { return config().flash_size; }
    const ChipInfo* chip() const;
    int find_eeprom(uint32_t i2c_address) const;  // index, -1 when absent
    uint8_t* eeprom(int index) { return file_.bytes() + config().eeproms[index].offset; }

    // Called by a chip model before it changes bits. True: the operation
    // completes. False: power dies during it; the model leaves it partial.
    bool begin_mutation(bool erase);

    // Bank the parallel flash's upper address lines select, from the GPIO registers.
    uint32_t parallel_bank();

    // The flash model that takes the parallel flash's bus cycles instead of a
    // catalogue chip, connected at its first use and held while this object
    // lives. nullptr when it cannot be reached; the reason is the error text.
    bool has_flash_peer() const { return config().flash_peer.qtest_socket[0] != 0; }
    QtestPeer* flash_peer();

    uint32_t& reg(uint32_t address) { return file_.cr()[address >> 2]; }

private:
    void reset_volatile();

    StateFile file_;
    std::unique_ptr<QtestPeer> peer_;
};

// The models behind the registers, one per file.
namespace models {
int adapter_read(Device& d, uint32_t address, uint32_t& value, bool& handled);
int adapter_write(Device& d, uint32_t address, uint32_t value, bool& handled);
int switch_read(Device& d, uint32_t address, uint32_t& value, bool& handled);
int switch_write(Device& d, uint32_t address, uint32_t value, bool& handled);
}  // namespace models

}  // namespace sim
