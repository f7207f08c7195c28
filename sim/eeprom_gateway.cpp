// The switch's EEPROM gateway, an I2C master driven through two registers:
// - 0x3180: bits 0-6 slave, bits 16-18 status (7 = unit done, 0 = after a stop,
//   1 = not acknowledged), bits 22-23 unit length minus one, bits 29-31 command
//   (1 read a unit, 2 write a unit, 3 stop); the command field reads back set
//   until the command is done (one poll), then 0 with the new status;
// - 0x3184: the unit's bytes, first byte in bits 31-24;
// - the first unit after a stop begins the transaction with a START and the
//   slave address; a read after a write phase sends a repeated START;
// - a slave that does not acknowledge its address fails every unit of the
//   transaction until the stop;
// - the status field belongs to the gateway: writes do not change it.
#include "sim/gateways.h"
#include "sim/i2c_bus.h"

namespace sim::gateways {

namespace {

constexpr uint32_t STATUS_MASK = 0x70000;
constexpr uint32_t COMMAND_MASK = 0xE0000000;
constexpr uint32_t STATUS_DONE = 7;
constexpr uint32_t GATEWAY_POLLS = 1;

uint32_t run(Device& d, EepromGatewayState& g, uint32_t command, uint32_t control) {
    I2cBus bus(d);
    const I2cBusState& b = d.state().v.bus;
    const uint32_t slave = control & 0x7F;
    const int length = int((control >> 22) & 3) + 1;
    switch (command) {
    case 1: {
        if (!b.active || !b.reading) g.nacked = !bus.start(slave, true);
        if (g.nacked) return EE_STATUS_NACK;
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word = (word << 8) | (i < length ? bus.read_byte() : 0);
        g.pending_data = word;
        g.pending_data_valid = 1;
        return STATUS_DONE;
    }
    case 2: {
        if (!b.active || b.reading) g.nacked = !bus.start(slave, false);
        if (g.nacked) return EE_STATUS_NACK;
        const uint32_t data = d.reg(cr::EE_DATA);
        for (int i = 0; i < length; ++i)
            if (!bus.write_byte(uint8_t(data >> (24 - 8 * i)))) return EE_STATUS_NACK;
        return STATUS_DONE;
    }
    case 3:
        bus.stop();
        g.nacked = 0;
        return 0;
    default:
        return (d.reg(cr::EE_GW) & STATUS_MASK) >> 16;
    }
}

}  // namespace

uint32_t eeprom_read_ctrl(Device& d) {
    EepromGatewayState& g = d.state().v.eeprom_gateway;
    uint32_t& reg = d.reg(cr::EE_GW);
    const uint32_t value = reg;
    if (d.state().faults.gateway_stuck) return value;
    if (g.busy_polls > 0 && --g.busy_polls == 0) {
        reg = (reg & ~(COMMAND_MASK | STATUS_MASK)) | ((g.pending_status & 7) << 16);
        if (g.pending_data_valid) d.reg(cr::EE_DATA) = g.pending_data;
        g.pending_data_valid = 0;
    }
    return value;
}

void eeprom_write_ctrl(Device& d, uint32_t value) {
    EepromGatewayState& g = d.state().v.eeprom_gateway;
    uint32_t& reg = d.reg(cr::EE_GW);
    if (g.busy_polls > 0 || (reg & COMMAND_MASK) != 0) return;  // a command is still running
    reg = (value & ~STATUS_MASK) | (reg & STATUS_MASK);
    const uint32_t command = value >> 29;
    if (command == 0 || d.state().faults.gateway_stuck) return;
    g.pending_status = run(d, g, command, value);
    g.busy_polls = GATEWAY_POLLS;
}

}  // namespace sim::gateways
