/*
 * Serves word accesses to the register space of a simulated device: pages with side effects go to
 * the switch or adapter model, and everything else is plain storage. create() ends in power_on(),
 * which puts registers and volatile state at their start values, while open() takes the stored
 * state as it finds it. Flash operations pass through begin_mutation(), which can cut the power;
 * from then on cr_read() and cr_write() fail with EIO until power_on() is called.
 */
#include "sim/device.h"

#include <cerrno>
#include <cstring>

#include "devaccess/vtcr.h"
#include "sim/adapter_kind.h"
#include "sim/sim_messages.h"

namespace sim {

namespace {

// Pages of CR-space that hold registers with side effects.
inline bool modelled_page(uint32_t address) {
    // Compares whole 4 KB pages: 0xF0014 belongs to page 0xF0000.
    const uint32_t page = address & ~0xFFFu;
    return page == 0xF0000 || page == 0x3000 || page == 0x60000;
}

}  // namespace

bool Device::open(const std::string& path) {
    if (!file_.open(path)) return fail_text(file_.err_text());
    return true;
}

bool Device::create(const std::string& path, const DeviceConfig& config) {
    if (!file_.create(path, config)) return fail_text(file_.err_text());
    power_on();
    return true;
}

// I2C access takes precedence over the device class.
int Device::handle_kind() const {
    if (config().access == ACCESS_I2C) return KIND_I2C_ADAPTER;
    return config().device_class == CLASS_SWITCH ? KIND_SWITCH_CR : KIND_ADAPTER_CR;
}

// Null when the device carries no flash part, so callers must check before using it.
const ChipInfo* Device::chip() const {
    return config().chip_index >= 0 ? &catalogue_chip(config().chip_index) : nullptr;
}

int Device::find_eeprom(uint32_t i2c_address) const {
    for (uint32_t i = 0; i < config().eeprom_count; ++i)
        if (config().eeproms[i].i2c_address == i2c_address) return int(i);
    return -1;
}

int Device::cr_read(uint32_t address, uint32_t& value) {
    StateHeader& h = state();
    if (h.faults.power_off) return EIO;
    if ((address & 3) != 0 || address >= CR_SPACE_SIZE) return EINVAL;
    if (modelled_page(address)) {
        bool handled = false;
        const int err = h.config.device_class == CLASS_SWITCH ? models::switch_read(*this, address, value, handled)
                                                              : models::adapter_read(*this, address, value, handled);
        // The model may itself start a flash operation that cuts the power, so the flag is read
        // again and the access that caused the cut also reports EIO. An address the model leaves
        // unhandled falls through to plain storage.
        if (handled) return h.faults.power_off ? EIO : err;
    }
    value = reg(address);
    return 0;
}

int Device::cr_write(uint32_t address, uint32_t value) {
    StateHeader& h = state();
    if (h.faults.power_off) return EIO;
    if ((address & 3) != 0 || address >= CR_SPACE_SIZE) return EINVAL;
    if (modelled_page(address)) {
        bool handled = false;
        const int err = h.config.device_class == CLASS_SWITCH ? models::switch_write(*this, address, value, handled)
                                                              : models::adapter_write(*this, address, value, handled);
        if (handled) return h.faults.power_off ? EIO : err;
    }
    reg(address) = value;
    return 0;
}

// Reads the stored word without running a model, so it has no side effects and works with the
// power off too.
bool Device::peek(uint32_t address, uint32_t& value) {
    if ((address & 3) != 0 || address >= CR_SPACE_SIZE)
        return fail(sim_msg::ERR_CR_ADDRESS, address, CR_SPACE_SIZE);
    value = __atomic_load_n(&reg(address), __ATOMIC_SEQ_CST);
    return true;
}

bool Device::poke(uint32_t address, uint32_t value) {
    if ((address & 3) != 0 || address >= CR_SPACE_SIZE)
        return fail(sim_msg::ERR_CR_ADDRESS, address, CR_SPACE_SIZE);
    __atomic_store_n(&reg(address), value, __ATOMIC_SEQ_CST);
    return true;
}

// Clears registers and volatile state but leaves the flash array, config, fault settings and
// counters alone. The ids are written after the memset, which would otherwise wipe them.
void Device::reset_volatile() {
    StateHeader& h = state();
    memset(&h.v, 0, sizeof(h.v));
    // Bit 7 is the ready bit of the Intel-style status register; left at 0, an idle chip would
    // look busy.
    h.v.cfi.status = 0x80;
    memset(file_.cr(), 0, CR_SPACE_SIZE);
    const DeviceConfig& c = h.config;
    if (c.device_class == CLASS_ADAPTER) {
        reg(cr::ADAPTER_ID) = ID_REVISION | (c.dev_id & 0xFFFF);
        if (c.flash_type != NONE) reg(cr::FLASH_TYPE) = (c.flash_type & 3) << 10;
    } else if (c.device_class == CLASS_SWITCH) {
        reg(cr::SWITCH_ID) = ID_REVISION | (c.dev_id & 0xFFFF);
        reg(cr::FX3_EEPROMS) = c.fx3_word;
    }
}

void Device::power_on() {
    StateHeader& h = state();
    reset_volatile();
    h.faults.cut_after = -1;
    // Cleared last, so accesses to a device that was off keep failing until its registers are
    // reset.
    __atomic_store_n(&h.faults.power_off, 0u, __ATOMIC_SEQ_CST);
}

// Counts the operations that still complete: 0 cuts the very next one, and any negative value
// disarms.
void Device::arm_power_cut(int64_t after_ops) { state().faults.cut_after = after_ops < 0 ? -1 : after_ops; }

void Device::set_gateway_stuck(bool stuck) {
    state().faults.gateway_stuck = stuck ? 1 : 0;
    if (stuck) return;
    // Commands the stuck gateways swallowed never ran: their busy bits go.
    const DeviceConfig& c = config();
    if (c.device_class == CLASS_SWITCH) {
        reg(cr::EE_GW) &= 0x1FFFFFFF;
    } else if (adapter_kind(c.dev_id) == AdapterKind::PARALLEL) {
        reg(cr::PAR_GW_CMD) &= 0x1FFFFFFF;
        reg(cr::SCRATCHPAD) &= 0x1FFFFFFF;
    } else if (c.flash_type == 1) {
        reg(cr::SPI_CTRL) &= ~0x40000000u;
    }
}

// Stores the register directly, without going through the model.
void Device::set_semaphore_held(bool held) {
    __atomic_store_n(&reg(cr::SEMAPHORE), held ? 1u : 0u, __ATOMIC_SEQ_CST);
}

// To be called once per flash operation, before the array changes; on false the caller applies
// only part of it. With cut_after at 2, two operations return true and the third returns false and
// turns the power off. The interrupted operation is counted too.
bool Device::begin_mutation(bool erase) {
    StateHeader& h = state();
    if (erase) ++h.counters.erase_ops;
    else ++h.counters.program_ops;
    if (h.faults.cut_after < 0) return true;
    if (h.faults.cut_after > 0) {
        --h.faults.cut_after;
        return true;
    }
    // Disarmed here so that the cut happens once.
    h.faults.cut_after = -1;
    __atomic_store_n(&h.faults.power_off, 1u, __ATOMIC_SEQ_CST);
    return false;
}

// Connects on first use and keeps the peer, which the device owns. A failed attempt is not kept,
// so the next call tries again.
QtestPeer* Device::flash_peer() {
    if (!peer_) {
        const FlashPeerConfig& c = config().flash_peer;
        auto peer = std::make_unique<QtestPeer>();
        // The length is bounded because the name may fill its array without a terminating zero.
        if (!peer->connect(std::string(c.qtest_socket, strnlen(c.qtest_socket, sizeof c.qtest_socket)))) {
            fail_text(peer->err_text());
            return nullptr;
        }
        peer_ = std::move(peer);
    }
    return peer_.get();
}

uint32_t Device::parallel_bank() {
    // A line is driven only as an output in plain GPIO mode; an undriven line is pulled low.
    const uint32_t driven = reg(cr::GPIO_DIR) & ~reg(cr::GPIO_MODE0) & ~reg(cr::GPIO_MODE1);
    return ((reg(cr::GPIO_DATA) & driven) >> 4) & 7;
}

}  // namespace sim
