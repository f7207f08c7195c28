// An adapter's CR-space registers with side effects:
// - the device id word (0xF0014) and the flash type strap (0xF0810 bits 10-11)
//   are read-only;
// - the flash semaphore (0xF03FC): a read returns the value and leaves it set to
//   1, atomically across every process that maps the device; writing stores the
//   value (0 releases it);
// - the GPIO bank select pair: 0xF00D4 clears, 0xF00DC sets bits of the GPIO
//   data register 0xF0084, whose bits 4-6 drive the parallel flash's upper
//   address lines while they are outputs (0xF008C) in plain GPIO mode (0xF0094,
//   0xF009C clear);
// - the parallel flash gateway and scratchpad (parallel adapters 23108, 25208)
//   and the SPI gateway (24204, 25204 with SPI flash type, and the
//   new-generation adapters).
// Every other word reads back what was written.
#include <cstring>

#include "sim/adapter_kind.h"
#include "sim/gateways.h"

namespace sim::models {

namespace {

bool parallel_adapter(const DeviceConfig& c) { return adapter_kind(c.dev_id) == AdapterKind::PARALLEL; }
bool spi_adapter(const DeviceConfig& c) {
    const AdapterKind kind = adapter_kind(c.dev_id);
    return (kind == AdapterKind::SPI || kind == AdapterKind::NEW_GENERATION) && c.flash_type == 1;
}

}  // namespace

int adapter_read(Device& d, uint32_t address, uint32_t& value, bool& handled) {
    handled = true;
    const DeviceConfig& c = d.config();
    if (address == cr::SEMAPHORE) {
        value = __atomic_exchange_n(&d.reg(cr::SEMAPHORE), 1u, __ATOMIC_SEQ_CST);
        return 0;
    }
    if (parallel_adapter(c)) {
        if (address == cr::PAR_GW_CMD) {
            value = gateways::parallel_read_cmd(d);
            return 0;
        }
        if (address == cr::SCRATCHPAD) {
            value = gateways::scratchpad_read(d);
            return 0;
        }
    }
    if (spi_adapter(c) && address == cr::SPI_CTRL) {
        value = gateways::spi_read_ctrl(d);
        return 0;
    }
    handled = false;
    return 0;
}

int adapter_write(Device& d, uint32_t address, uint32_t value, bool& handled) {
    handled = true;
    const DeviceConfig& c = d.config();
    switch (address) {
    case cr::ADAPTER_ID:
        return 0;
    case cr::FLASH_TYPE:
        if (c.flash_type != NONE) return 0;
        break;
    case cr::SEMAPHORE:
        __atomic_store_n(&d.reg(cr::SEMAPHORE), value, __ATOMIC_SEQ_CST);
        return 0;
    case cr::GPIO_CLEAR:
        d.reg(cr::GPIO_CLEAR) = value;
        d.reg(cr::GPIO_DATA) &= ~value;
        return 0;
    case cr::GPIO_SET:
        d.reg(cr::GPIO_SET) = value;
        d.reg(cr::GPIO_DATA) |= value;
        return 0;
    default:
        break;
    }
    if (parallel_adapter(c)) {
        if (address == cr::PAR_GW_CMD) {
            return gateways::parallel_write_cmd(d, value);
        }
        if (address == cr::SCRATCHPAD) {
            gateways::scratchpad_write(d, value);
            return 0;
        }
    }
    if (spi_adapter(c) && address == cr::SPI_CTRL) {
        gateways::spi_write_ctrl(d, value);
        return 0;
    }
    handled = false;
    return 0;
}

}  // namespace sim::models
