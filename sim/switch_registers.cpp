// A switch's CR-space registers with side effects: the switch id word
// (0x60014) and the FX3 EEPROM-address register (0x60010) are read-only
// straps; the EEPROM gateway (0x3180/0x3184) drives the switch's I2C bus.
// Every other word reads back what was written.
#include "sim/gateways.h"

namespace sim::models {

int switch_read(Device& d, uint32_t address, uint32_t& value, bool& handled) {
    handled = address == cr::EE_GW;
    if (handled) value = gateways::eeprom_read_ctrl(d);
    return 0;
}

int switch_write(Device& d, uint32_t address, uint32_t value, bool& handled) {
    handled = true;
    switch (address) {
    case cr::SWITCH_ID:
    case cr::FX3_EEPROMS:
        return 0;
    case cr::EE_GW:
        gateways::eeprom_write_ctrl(d, value);
        return 0;
    default:
        handled = false;
        return 0;
    }
}

}  // namespace sim::models
