/*
 * Outside Linux, opening an I2C adapter fails with ENOSYS and a sentence that names the bus.
 */
#ifndef __linux__
#include <cerrno>

#include "vtcr/failure_text.h"
#include "vtcr/i2c_bus.h"

namespace vtcr {

std::unique_ptr<I2cBus> open_i2c_dev(uint32_t bus, int& err) {
    err = fail_with(ENOSYS, "/dev/i2c-%u: real hardware is reached on Linux only", static_cast<unsigned>(bus));
    return nullptr;
}

}  // namespace vtcr
#endif
