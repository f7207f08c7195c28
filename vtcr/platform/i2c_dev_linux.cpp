/*
 * Reaches a Linux I2C adapter through its /dev/i2c-N device. open_i2c_dev opens it, asks which
 * functions it has and passes both to an I2cDev, which keeps the descriptor until it is destroyed.
 * transfer hands all messages to the kernel in one call; smbus selects the slave first, packs the
 * bytes into the kernel's union and copies a read's bytes back out. The slave last selected is
 * remembered, so repeated transfers to it need no further selection.
 */
#ifdef __linux__
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vtcr/failure_text.h"
#include "vtcr/i2c_bus.h"
#include "vtcr/sysfs.h"

namespace vtcr {

namespace {

I2cFunctions functions_of(unsigned long f) {
    I2cFunctions r;
    r.i2c = f & I2C_FUNC_I2C;
    r.quick = f & I2C_FUNC_SMBUS_QUICK;
    r.read_byte = f & I2C_FUNC_SMBUS_READ_BYTE;
    r.write_byte = f & I2C_FUNC_SMBUS_WRITE_BYTE;
    r.read_byte_data = f & I2C_FUNC_SMBUS_READ_BYTE_DATA;
    r.write_byte_data = f & I2C_FUNC_SMBUS_WRITE_BYTE_DATA;
    r.read_word_data = f & I2C_FUNC_SMBUS_READ_WORD_DATA;
    r.write_word_data = f & I2C_FUNC_SMBUS_WRITE_WORD_DATA;
    r.read_i2c_block = f & I2C_FUNC_SMBUS_READ_I2C_BLOCK;
    r.write_i2c_block = f & I2C_FUNC_SMBUS_WRITE_I2C_BLOCK;
    return r;
}

int smbus_size(SmbusShape shape) {
    switch (shape) {
    case SmbusShape::QUICK: return I2C_SMBUS_QUICK;
    case SmbusShape::BYTE: return I2C_SMBUS_BYTE;
    case SmbusShape::BYTE_DATA: return I2C_SMBUS_BYTE_DATA;
    case SmbusShape::WORD_DATA: return I2C_SMBUS_WORD_DATA;
    case SmbusShape::I2C_BLOCK: return I2C_SMBUS_I2C_BLOCK_DATA;
    }
    // Reached only by a value outside the enum.
    return -1;
}

class I2cDev : public I2cBus {
public:
    I2cDev(int fd, uint32_t bus, unsigned long functions) : fd_(fd), bus_(bus), functions_(functions_of(functions)) {}
    ~I2cDev() override { close(fd_); }

    I2cFunctions functions() const override { return functions_; }

    int transfer(std::vector<I2cMessage>& messages) override {
        // Each entry points into the byte vector of its message, so the kernel stores read bytes
        // there directly and nothing has to be copied back.
        std::vector<i2c_msg> msgs(messages.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            msgs[i].addr = messages[i].slave;
            msgs[i].flags = messages[i].read ? I2C_M_RD : 0;
            // The kernel's length field has 16 bits, so a message may hold at most 65535 bytes.
            msgs[i].len = static_cast<__u16>(messages[i].bytes.size());
            msgs[i].buf = messages[i].bytes.data();
        }
        i2c_rdwr_ioctl_data data{msgs.data(), static_cast<__u32>(msgs.size())};
        return ioctl(fd_, I2C_RDWR, &data) < 0 ? errno : 0;
    }

    // The caller sizes data beforehand, for reads too, since results are stored into the existing
    // elements: one byte for BYTE and BYTE_DATA, two for WORD_DATA, 1 to 32 for I2C_BLOCK.
    int smbus(SmbusTransfer& t) override {
        if (const int err = select_slave(t.slave)) return err;
        i2c_smbus_data data;
        memset(&data, 0, sizeof data);
        switch (t.shape) {
        case SmbusShape::QUICK: break;
        case SmbusShape::BYTE:
        case SmbusShape::BYTE_DATA:
            if (!t.read) data.byte = t.data[0];
            break;
        case SmbusShape::WORD_DATA:
            // The low byte travels first, so 0A 0B becomes the word 0x0B0A.
            if (!t.read) data.word = static_cast<__u16>(t.data[0] | (t.data[1] << 8));
            break;
        case SmbusShape::I2C_BLOCK:
            // The first byte of the block is its length. It is set for reads as well, where it
            // tells the kernel how many bytes are wanted.
            data.block[0] = static_cast<__u8>(t.data.size());
            if (!t.read) memcpy(data.block + 1, t.data.data(), t.data.size());
            break;
        }
        // A byte written without a command is the command field itself.
        const bool command_only = t.shape == SmbusShape::BYTE && !t.read;
        // QUICK and a lone written byte have no data beyond the direction and the command field,
        // so they pass a null pointer.
        i2c_smbus_ioctl_data args{static_cast<__u8>(t.read ? I2C_SMBUS_READ : I2C_SMBUS_WRITE),
                                  command_only ? t.data[0] : t.command, static_cast<__u32>(smbus_size(t.shape)),
                                  t.shape == SmbusShape::QUICK || command_only ? nullptr : &data};
        if (ioctl(fd_, I2C_SMBUS, &args) < 0) return errno;
        if (!t.read) return 0;
        switch (t.shape) {
        case SmbusShape::BYTE:
        case SmbusShape::BYTE_DATA: t.data[0] = data.byte; break;
        case SmbusShape::WORD_DATA:
            t.data[0] = static_cast<uint8_t>(data.word);
            t.data[1] = static_cast<uint8_t>(data.word >> 8);
            break;
        case SmbusShape::I2C_BLOCK: memcpy(t.data.data(), data.block + 1, t.data.size()); break;
        case SmbusShape::QUICK: break;
        }
        return 0;
    }

private:
    // SMBus transfers go to the slave set beforehand; the kernel refuses one
    // that a driver of its own has claimed.
    int select_slave(uint16_t slave) {
        // selected_ starts at -1, which no 16-bit slave address equals, so the first transfer
        // always makes the ioctl.
        if (slave == selected_) return 0;
        if (ioctl(fd_, I2C_SLAVE, static_cast<unsigned long>(slave)) < 0) {
            const int err = errno;
            // Only EBUSY gets a sentence here; other errno values go back as they are.
            if (err != EBUSY) return err;
            char device[32];
            // The kernel's name for the slave's device: slave 0x50 on bus 3 is "3-0050".
            snprintf(device, sizeof device, "%u-%04x", bus_, slave);
            const std::string driver = bound_driver(sysfs_root() + "/bus/i2c/devices/" + device);
            if (driver.empty())
                return fail_with(EBUSY, "slave 0x%02x on /dev/i2c-%u is held by a kernel driver: unbind it first",
                                 slave, bus_);
            return fail_with(EBUSY,
                             "slave 0x%02x on /dev/i2c-%u is held by the kernel driver %s: unbind it first "
                             "(echo %s > /sys/bus/i2c/drivers/%s/unbind)",
                             slave, bus_, driver.c_str(), device, driver.c_str());
        }
        // Stored only after success, so a slave that was refused is tried again at the next
        // transfer.
        selected_ = slave;
        return 0;
    }

    int fd_;
    uint32_t bus_;
    I2cFunctions functions_;
    int selected_ = -1;
};

}  // namespace

std::unique_ptr<I2cBus> open_i2c_dev(uint32_t bus, int& err) {
    const std::string path = "/dev/i2c-" + std::to_string(bus);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // Kept in a local because later library calls may change errno.
        const int e = errno;
        if (e == ENOENT)
            err = fail_with(ENOENT,
                            "no %s: the adapter does not exist or i2c-dev is not loaded (modprobe i2c-dev); "
                            "vdt status lists the adapters there are",
                            path.c_str());
        else if (e == EACCES || e == EPERM)
            err = fail_with(EACCES, "no permission to open %s: run the tool as root or as a member of the group "
                                    "that owns it",
                            path.c_str());
        else err = fail_with(e, "cannot open %s: %s", path.c_str(), strerror(e));
        return nullptr;
    }
    unsigned long functions = 0;
    if (ioctl(fd, I2C_FUNCS, &functions) < 0) {
        const int e = errno;
        // No I2cDev owns the descriptor yet, so it is closed here, after errno has been saved.
        close(fd);
        // The code is ENODEV whatever the ioctl gave; the kernel's own reason appears in the text.
        err = fail_with(ENODEV, "%s is not an I2C adapter (%s)", path.c_str(), strerror(e));
        return nullptr;
    }
    // From here on the I2cDev owns the descriptor and closes it in its destructor.
    return std::make_unique<I2cDev>(fd, bus, functions);
}

}  // namespace vtcr
#endif
