// The device's own registers as a slave on an I2C adapter's bus: four address
// bytes (the CR-space byte address, high byte first), then data. Writes take
// effect a whole word at a time; reads fetch the word once and hand out its
// bytes high first, so a register with a read side effect (the semaphore) is
// read once per word.
#include "sim/device.h"
#include "sim/i2c_bus.h"

namespace sim::cr_slave {

void start(Device& d, bool read) {
    CrSlaveState& s = d.state().v.cr_slave;
    if (read) {
        s.read_word = 0;
        s.data_bytes = 0;  // counts bytes read from the fetched word
        return;
    }
    s.address_bytes = 0;
    s.data_bytes = 0;
    s.pointer = 0;
}

void write_byte(Device& d, uint8_t byte) {
    CrSlaveState& s = d.state().v.cr_slave;
    if (s.address_bytes < 4) {
        s.pointer = (s.pointer << 8) | byte;
        ++s.address_bytes;
        return;
    }
    s.data_word = (s.data_word << 8) | byte;
    if (++s.data_bytes == 4) {
        d.cr_write(s.pointer & ~3u, s.data_word);
        s.pointer += 4;
        s.data_bytes = 0;
    }
}

uint8_t read_byte(Device& d) {
    CrSlaveState& s = d.state().v.cr_slave;
    if ((s.pointer & 3) == 0 || s.data_bytes == 0) {
        uint32_t word = 0xFFFFFFFF;
        if (d.cr_read(s.pointer & ~3u, word) != 0) word = 0xFFFFFFFF;
        s.read_word = word;
    }
    const uint8_t byte = uint8_t(s.read_word >> (24 - 8 * (s.pointer & 3)));
    ++s.pointer;
    ++s.data_bytes;
    return byte;
}

}  // namespace sim::cr_slave
