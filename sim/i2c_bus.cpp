#include "sim/i2c_bus.h"

#include "sim/device.h"

namespace sim {

namespace {

constexpr int CR_SLAVE = -2;
constexpr int NO_SLAVE = -1;

// Which slave answers an address: an EEPROM index, CR_SLAVE or NO_SLAVE.
int resolve(Device& d, uint32_t slave) {
    const DeviceConfig& c = d.config();
    if (c.access == ACCESS_I2C && c.device_class != CLASS_BARE_I2C && slave == c.chip_i2c_address) return CR_SLAVE;
    const int index = d.find_eeprom(slave);
    return index >= 0 ? index : NO_SLAVE;
}

}  // namespace

I2cBus::I2cBus(Device& device) : d_(device), bus_(device.state().v.bus) {}

bool I2cBus::start(uint32_t slave, bool read) {
    // A repeated START to another slave ends the previous one's part without a
    // STOP, so an EEPROM page it was collecting is never written.
    if (bus_.active && bus_.acked && bus_.slave != (slave & 0x7F)) {
        const int previous = resolve(d_, bus_.slave);
        if (previous >= 0) eeprom_chip::abandon(d_, previous);
    }
    const int target = resolve(d_, slave & 0x7F);
    bus_.active = 1;
    bus_.slave = slave & 0x7F;
    bus_.reading = read ? 1 : 0;
    bus_.acked = target != NO_SLAVE;
    if (target == CR_SLAVE) cr_slave::start(d_, read);
    else if (target >= 0) eeprom_chip::start(d_, target, read);
    return bus_.acked;
}

bool I2cBus::write_byte(uint8_t byte) {
    if (!bus_.active || !bus_.acked || bus_.reading) return false;
    const int target = resolve(d_, bus_.slave);
    if (target == CR_SLAVE) cr_slave::write_byte(d_, byte);
    else if (target >= 0) eeprom_chip::write_byte(d_, target, byte);
    else return false;
    return true;
}

uint8_t I2cBus::read_byte() {
    if (!bus_.active || !bus_.acked || !bus_.reading) return 0xFF;
    const int target = resolve(d_, bus_.slave);
    if (target == CR_SLAVE) return cr_slave::read_byte(d_);
    if (target >= 0) return eeprom_chip::read_byte(d_, target);
    return 0xFF;
}

void I2cBus::stop() {
    if (bus_.active && bus_.acked) {
        const int target = resolve(d_, bus_.slave);
        if (target >= 0) eeprom_chip::stop(d_, target);
    }
    bus_.active = 0;
    bus_.acked = 0;
    bus_.reading = 0;
}

}  // namespace sim
