/*
 * Turns register accesses into transfers on an I2cBus, whether the adapter speaks plain I2C or
 * only SMBus. read4 and write4 go through read_bytes and write_bytes as four big-endian bytes.
 * Those put the register address in front and send plain messages if they can; otherwise
 * smbus_read or smbus_write picks a transfer shape that the adapter supports. Bus errors come back
 * through i2c_error, while requests refused here leave a sentence through fail_with.
 */
#include "vtcr/i2c_backend.h"

#include <cerrno>
#include <cstring>

#include "common/be_words.h"
#include "devaccess/vtcr.h"
#include "vtcr/failure_text.h"

namespace vtcr {

namespace {

constexpr uint8_t MAX_7BIT_SLAVE = 0x7F;

class I2cBackend : public Backend {
public:
    // bus must not be null: its functions are asked for right here, once. bus_ has to stay
    // declared before functions_, because members are initialised in the order of declaration.
    I2cBackend(std::unique_ptr<I2cBus> bus, int address_width, const std::string& label)
        : bus_(std::move(bus)), functions_(bus_->functions()), address_width_(address_width), label_(label) {}

    int kind() const override { return VTCR_KIND_I2C_ADAPTER; }

    int read4(uint8_t slave, uint32_t offset, uint32_t& value) override {
        uint8_t bytes[4];
        const int err = read_bytes(slave, offset, bytes, 4);
        // On an error value keeps what the caller had in it.
        if (err == 0) value = get_be32(bytes);
        return err;
    }

    int write4(uint8_t slave, uint32_t offset, uint32_t value) override {
        uint8_t bytes[4];
        put_be32(bytes, value);
        return write_bytes(slave, offset, bytes, 4);
    }

    int read_bytes(uint8_t slave, uint32_t offset, uint8_t* buffer, int length) override {
        // Reading nothing is addressing the register and stopping: a write of the address.
        if (length == 0) return write_bytes(slave, offset, buffer, 0);
        if (slave > MAX_7BIT_SLAVE) return not_7bit(slave);
        std::vector<uint8_t> address = address_bytes(offset);
        if (functions_.i2c) {
            std::vector<I2cMessage> messages;
            // With an address width of 0 there is no address to send, and the read message goes
            // alone. Otherwise both messages travel in one transfer() call, so address and read
            // stay together.
            if (!address.empty()) messages.push_back({slave, false, address});
            messages.push_back({slave, true, std::vector<uint8_t>(size_t(length))});
            if (const int err = bus_->transfer(messages)) return i2c_error(err);
            memcpy(buffer, messages.back().bytes.data(), size_t(length));
            return 0;
        }
        SmbusTransfer t;
        if (const int err = smbus_read(slave, address, length, t)) return err;
        if (const int err = bus_->smbus(t)) return i2c_error(err);
        memcpy(buffer, t.data.data(), size_t(length));
        return 0;
    }

    int write_bytes(uint8_t slave, uint32_t offset, const uint8_t* buffer, int length) override {
        if (slave > MAX_7BIT_SLAVE) return not_7bit(slave);
        // Address and data form a single message; split in two, the data would no longer directly
        // follow its address.
        std::vector<uint8_t> wire = address_bytes(offset);
        wire.insert(wire.end(), buffer, buffer + length);
        if (functions_.i2c) {
            std::vector<I2cMessage> messages{{slave, false, wire}};
            return i2c_error(bus_->transfer(messages));
        }
        SmbusTransfer t;
        if (const int err = smbus_write(slave, wire, t)) return err;
        return i2c_error(bus_->smbus(t));
    }

private:
    // The register address, most significant byte first.
    std::vector<uint8_t> address_bytes(uint32_t offset) const {
        // Width 2 and offset 0x1234 give 0x12, 0x34; width 0 gives nothing. Offset bits above the
        // width are dropped. The width may be at most 4, as a larger shift of a 32-bit value is
        // undefined.
        std::vector<uint8_t> bytes;
        for (int i = address_width_ - 1; i >= 0; --i) bytes.push_back(uint8_t(offset >> (8 * i)));
        return bytes;
    }

    // The SMBus transfer that puts these bytes on the wire: the first is the
    // command, the rest its data.
    int smbus_write(uint8_t slave, const std::vector<uint8_t>& wire, SmbusTransfer& t) const {
        t.slave = slave;
        t.read = false;
        const size_t n = wire.size();
        // What counts is the number of bytes on the wire, not which of them are address. A
        // two-byte address with one data byte makes n = 3 and goes as WORD_DATA: the high address
        // byte is the command, the low one and the data byte are the word. The block limit is one
        // higher than SMBUS_BLOCK_MAX because the first byte travels as the command.
        if (n == 0 && functions_.quick) t.shape = SmbusShape::QUICK;
        else if (n == 1 && functions_.write_byte) t.shape = SmbusShape::BYTE;
        else if (n == 2 && functions_.write_byte_data) t.shape = SmbusShape::BYTE_DATA;
        else if (n == 3 && functions_.write_word_data) t.shape = SmbusShape::WORD_DATA;
        else if (n >= 2 && n <= SMBUS_BLOCK_MAX + 1 && functions_.write_i2c_block) t.shape = SmbusShape::I2C_BLOCK;
        else return no_smbus_shape("write", int(n) - address_width_);
        // A BYTE transfer has no command, so its one byte is the data.
        if (t.shape == SmbusShape::BYTE) t.data.assign(wire.begin(), wire.end());
        else if (n > 0) {
            t.command = wire[0];
            t.data.assign(wire.begin() + 1, wire.end());
        }
        return 0;
    }

    // An SMBus read sends at most a one-byte command before the data.
    int smbus_read(uint8_t slave, const std::vector<uint8_t>& address, int length, SmbusTransfer& t) const {
        t.slave = slave;
        t.read = true;
        t.data.assign(size_t(length), 0);
        // A four-byte read with a one-byte address needs read_i2c_block. With a wider address no
        // shape fits, and the read is refused.
        if (address.empty() && length == 1 && functions_.read_byte) t.shape = SmbusShape::BYTE;
        else if (address.size() == 1 && length == 1 && functions_.read_byte_data) t.shape = SmbusShape::BYTE_DATA;
        else if (address.size() == 1 && length == 2 && functions_.read_word_data) t.shape = SmbusShape::WORD_DATA;
        else if (address.size() == 1 && length <= SMBUS_BLOCK_MAX && functions_.read_i2c_block)
            t.shape = SmbusShape::I2C_BLOCK;
        else return no_smbus_shape("read", length);
        if (!address.empty()) t.command = address[0];
        return 0;
    }

    int no_smbus_shape(const char* what, int length) const {
        return fail_with(EOPNOTSUPP,
                         "%s speaks only SMBus, and it has no transfer to %s %d byte%s with a %d-byte register "
                         "address: use an adapter that speaks plain I2C",
                         label_.c_str(), what, length, length == 1 ? "" : "s", address_width_);
    }

    int not_7bit(uint8_t slave) const {
        return fail_with(EINVAL, "I2C slave 0x%02x is not a 7-bit address (0x00 to 0x7f)", slave);
    }

    std::unique_ptr<I2cBus> bus_;
    I2cFunctions functions_;
    int address_width_;
    std::string label_;
};

}  // namespace

// 0 matches none of the cases and comes back as 0, so write_bytes can pass the bus result straight
// in.
int i2c_error(int kernel_err) {
    // No acknowledge: in the address phase (ENXIO), in the data phase
    // (EREMOTEIO), or no device at that address (ENODEV, as some adapters say it).
    if (kernel_err == ENXIO || kernel_err == ENODEV) return VTCR_EI2C_NACK;
#ifdef EREMOTEIO
    // EREMOTEIO is not a POSIX name, hence the guard.
    if (kernel_err == EREMOTEIO) return VTCR_EI2C_NACK;
#endif
    // Arbitration lost: the bus did not come free to us.
    if (kernel_err == EAGAIN) return VTCR_EI2C_PENDING;
    if (kernel_err == ETIMEDOUT) return VTCR_EI2C_TIMEOUT;
    return kernel_err;
}

// Takes over the bus; label is used only to name the adapter in the SMBus refusal.
std::unique_ptr<Backend> make_i2c_backend(std::unique_ptr<I2cBus> bus, int address_width, const std::string& label) {
    return std::make_unique<I2cBackend>(std::move(bus), address_width, label);
}

}  // namespace vtcr
