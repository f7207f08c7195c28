// The I2C bus of a device: START/address, byte writes with acknowledge, byte
// reads, STOP. Slaves: the configured EEPROMs and, on a device reached through
// an I2C adapter, the device's own registers. An address no slave answers is
// not acknowledged. The transaction state lives in the device file, because the
// switch's EEPROM gateway spreads one transaction over several register writes.
#pragma once

#include <cstdint>

#include "sim/state_file.h"

namespace sim {

class Device;

class I2cBus {
public:
    explicit I2cBus(Device& device);

    // (Repeated) START and the address byte; true when a slave acknowledges.
    bool start(uint32_t slave, bool read);
    // One byte to the addressed slave; true on acknowledge.
    bool write_byte(uint8_t byte);
    // One byte from the addressed slave (0xFF from an empty bus).
    uint8_t read_byte();
    void stop();

private:
    Device& d_;
    I2cBusState& bus_;
};

// The EEPROM and CR-space slaves behind the bus.
namespace eeprom_chip {
void start(Device& d, int index, bool read);
void write_byte(Device& d, int index, uint8_t byte);
uint8_t read_byte(Device& d, int index);
void stop(Device& d, int index);
// A START addressed to another slave: a write in progress is dropped, not written.
void abandon(Device& d, int index);
}  // namespace eeprom_chip

namespace cr_slave {
void start(Device& d, bool read);
void write_byte(Device& d, uint8_t byte);
uint8_t read_byte(Device& d);
}  // namespace cr_slave

}  // namespace sim
