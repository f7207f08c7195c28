/*
 * Carries I2C transactions to the slaves of a device: START picks the slave and the direction,
 * bytes go to or from it, and STOP ends the exchange. The phase is kept in the device state, not
 * in I2cBus, and the slave is looked up again for each byte, so a transaction can outlive the
 * object that began it. Device::i2c_read and i2c_write run complete transactions and turn refusals
 * and faults into error codes.
 */
#include "sim/i2c_bus.h"

#include <cerrno>

#include "devaccess/vtcr.h"
#include "sim/device.h"

namespace sim {

namespace {

constexpr int CR_SLAVE = -2;
constexpr int NO_SLAVE = -1;

// Which slave answers an address: an EEPROM index, CR_SLAVE or NO_SLAVE.
int resolve(Device& d, uint32_t slave) {
    const DeviceConfig& c = d.config();
    // Checked before the EEPROMs, so the registers win if an EEPROM has the same address.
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
    // Set even when no slave answers: the bus is then active but unacknowledged, and bytes are
    // refused until a START that is answered.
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
        // An EEPROM commits its collected page here, so this is also where a power cut can strike.
        if (target >= 0) eeprom_chip::stop(d_, target);
    }
    bus_.active = 0;
    bus_.acked = 0;
    bus_.reading = 0;
}

// The transactions of a device reached through an I2C adapter: a write of
// the address bytes, then the reads or writes, each ended by STOP.
int Device::i2c_read(uint32_t slave, uint32_t address, int address_width, uint8_t* data, int length) {
    if (state().faults.power_off) return EIO;
    if (state().faults.gateway_stuck) return VTCR_EI2C_TIMEOUT;
    I2cBus bus(*this);
    // With width 0 the address is ignored and an EEPROM reads on from its address counter.
    if (address_width > 0) {
        if (!bus.start(slave, false)) {
            bus.stop();
            return VTCR_EI2C_NACK;
        }
        for (int i = address_width - 1; i >= 0; --i) {
            if (!bus.write_byte(uint8_t(address >> (8 * i)))) {
                bus.stop();
                return VTCR_EI2C_NACK;
            }
        }
    }
    // A repeated START with no STOP before it; an EEPROM keeps the address just sent.
    if (!bus.start(slave, true)) {
        bus.stop();
        return VTCR_EI2C_NACK;
    }
    for (int i = 0; i < length; ++i) data[i] = bus.read_byte();
    bus.stop();
    return state().faults.power_off ? EIO : 0;
}

// Sends everything as one transaction, so data for an EEPROM must stay inside one 32-byte page or
// it wraps to the page start.
int Device::i2c_write(uint32_t slave, uint32_t address, int address_width, const uint8_t* data, int length) {
    if (state().faults.power_off) return EIO;
    if (state().faults.gateway_stuck) return VTCR_EI2C_TIMEOUT;
    I2cBus bus(*this);
    int err = 0;
    if (!bus.start(slave, false)) err = VTCR_EI2C_NACK;
    for (int i = address_width - 1; err == 0 && i >= 0; --i)
        if (!bus.write_byte(uint8_t(address >> (8 * i)))) err = VTCR_EI2C_NACK;
    for (int i = 0; err == 0 && i < length; ++i)
        if (!bus.write_byte(data[i])) err = VTCR_EI2C_NACK;
    bus.stop();
    // Checked after STOP because an EEPROM page is written there; a power loss outranks a NACK.
    if (state().faults.power_off) return EIO;
    return err;
}

}  // namespace sim
