// Our thin layer over an I2C adapter: the transfers the I2C backend builds, in
// the shapes the kernel takes them (a combined I2C transaction, or one SMBus
// transfer), so that tests can check each one exactly. The Linux side turns
// them into i2c-dev's I2C_RDWR and I2C_SMBUS calls.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vtcr {

// One message of a combined transaction: written bytes, or a read of bytes.size()
// bytes into bytes. Messages after the first begin with a repeated start.
struct I2cMessage {
    uint16_t slave = 0;
    bool read = false;
    std::vector<uint8_t> bytes;
    bool operator==(const I2cMessage&) const = default;
};

// The SMBus transfers the fallback uses. Bytes are in their order on the wire
// (a word's low byte first).
enum class SmbusShape {
    QUICK,      // the address alone
    BYTE,       // one byte, no command
    BYTE_DATA,  // command, one byte
    WORD_DATA,  // command, two bytes
    I2C_BLOCK,  // command, 1 to 32 bytes (no count byte on the wire)
};

struct SmbusTransfer {
    uint16_t slave = 0;
    bool read = false;
    SmbusShape shape = SmbusShape::QUICK;
    uint8_t command = 0;
    std::vector<uint8_t> data;  // written bytes, or room for the bytes read
    bool operator==(const SmbusTransfer&) const = default;
};

constexpr int SMBUS_BLOCK_MAX = 32;

// What an adapter can do, from I2C_FUNCS.
struct I2cFunctions {
    bool i2c = false;  // combined transactions of any shape
    bool quick = false, read_byte = false, write_byte = false, read_byte_data = false, write_byte_data = false,
         read_word_data = false, write_word_data = false, read_i2c_block = false, write_i2c_block = false;
};

class I2cBus {
public:
    virtual ~I2cBus() = default;
    virtual I2cFunctions functions() const = 0;
    // Each returns 0 or the errno value the kernel gave.
    virtual int transfer(std::vector<I2cMessage>& messages) = 0;
    virtual int smbus(SmbusTransfer& transfer) = 0;
};

// /dev/i2c-N: null with err set (and its sentence) when it cannot be opened.
std::unique_ptr<I2cBus> open_i2c_dev(uint32_t bus, int& err);

}  // namespace vtcr
