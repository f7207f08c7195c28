// The I2C backend: a Linux I2C adapter, the device kind on which the tools move
// the bytes of a slave with vread64/vwrite64. A transfer with a 0-, 1-, 2- or
// 4-byte register address is one combined transaction (the address written,
// then the data read after a repeated start, or written on); an adapter that
// speaks only SMBus gets the SMBus transfer with the same bytes on the wire
// where there is one.
#pragma once

#include <memory>
#include <string>

#include "vtcr/backend.h"
#include "vtcr/i2c_bus.h"

namespace vtcr {

// label names the adapter in messages ("/dev/i2c-0").
std::unique_ptr<Backend> make_i2c_backend(std::unique_ptr<I2cBus> bus, int address_width, const std::string& label);

// The library's I2C codes for the kernel's I2C failures: no acknowledge,
// arbitration lost, timed out; other values unchanged.
int i2c_error(int kernel_err);

}  // namespace vtcr
