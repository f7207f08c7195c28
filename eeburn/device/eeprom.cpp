/*
 * Moves bytes between memory and a switch's EEPROMs, either through the switch's register gateway
 * or by block calls. write() and read() cut a range into chunks, and chunk_transfer picks the
 * route from the kind of the open device. On the gateway route pci_read and pci_write run a
 * transaction of start, units of up to 4 bytes and stop, with wait() watching for the end of each
 * command. A timeout in wait() sets retry_, which tells them that another attempt may be made.
 * open() comes first; write() takes the lock, and close() gives it back.
 */
#include "eeburn/device/eeprom.h"

#include <cerrno>
#include <cstring>

#include "common/sleep.h"
#include "devaccess/cr_space.h"
#include "eeburn/device/device_messages.h"

namespace eeburn {

namespace {

// The EEPROM gateway's control word fields.
constexpr int SLAVE_SHIFT = 0, SLAVE_WIDTH = 7;
constexpr int STATUS_SHIFT = 16, STATUS_WIDTH = 3;
// This field holds the unit length less one, so its two bits cover 1 to 4 bytes.
constexpr int LENGTH_SHIFT = 22;
constexpr int COMMAND_SHIFT = 29;
constexpr uint32_t CMD_READ = 1, CMD_WRITE = 2, CMD_STOP = 3;
constexpr uint32_t STATUS_UNIT_DONE = 7, STATUS_STOPPED = 0;

// The switch's device id in its id register.
constexpr uint32_t DEVICE_ID_MASK = 0xFFFF;

constexpr int SPIN_POLLS = 5001;   // polls without giving up the time slice
constexpr int MAX_POLLS = 5102;    // polls before a command counts as timed out
constexpr int MAX_ATTEMPTS = 100;  // transactions tried while the gateway times out
// An EEPROM wraps around inside its page when a write runs past the end, so write() never lets a
// chunk cross a multiple of this.
constexpr uint32_t WRITE_PAGE = 32;
constexpr uint32_t READ_CHUNK = 64;
constexpr int BLOCK_WRITE_CALLS = 257;
constexpr int BLOCK_READ_CALLS = 17;

// Width 32 is handled apart because shifting a 32-bit value by 32 is undefined. Width 3 gives 7.
uint32_t field_mask(int width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

// Kind 2 is in neither this list nor the next: chunk_transfer gives it a single block call.
bool gateway_kind(int kind) { return kind == 0 || kind == 1 || kind == 6; }
bool retrying_kind(int kind) { return kind == 3 || kind == 4 || kind == 5 || kind == 7; }

}  // namespace

// Integer arithmetic rounds down to whole milliseconds: 32 bytes give 337400, then 337, then 338
// and finally 0, so a full page asks for no sleep. The result first reaches 1 at 97 bytes.
uint32_t eeprom_write_delay_ms(uint32_t n) { return ((n * 10250 + 9400) / 1000 + 1) / 1000; }

// Must directly follow the failed call, since another library call may change errno. The format
// needs exactly one %s.
bool Eeprom::system_error(const char* fmt) { return fail(fmt, vtcr_strerror(errno)); }

// Drops any earlier device and its lock first. The new handle moves into device_ only after the
// checks, so a failed open leaves the object closed.
bool Eeprom::open(const char* name) {
    close();
    ScopedDevice device(vopend(name, VTCR_ADDR_2BYTES));
    if (!device) return fail("%s", vtcr_strerror(errno));
    if (device.get()->remote_link != -1) return fail(eeburn_device_msg::REMOTE_NOT_SUPPORTED);
    device_ = std::move(device);
    name_ = name;
    return true;
}

bool Eeprom::close() {
    // The device is closed before ownership is released, so another process cannot gain ownership
    // while this handle is still open.
    device_.close();
    owner_.release();
    locked_ = false;
    return true;
}

// Repeated calls return at once, which lets write() ask for the lock each time. When there is no
// record path, the take is skipped and the lock still counts as held.
bool Eeprom::lock() {
    if (locked_) return true;
    const std::string record = owner_lock_path(vdevice_path(device_.get()));
    if (!record.empty() && !owner_.take(record)) {
        if (owner_.holder() != 0) return fail(eeburn_device_msg::DEVICE_IN_USE, name_.c_str(), owner_.holder());
        return fail(eeburn_device_msg::DEVICE_IN_USE_UNKNOWN, name_.c_str());
    }
    owner_.record_self();
    locked_ = true;
    return true;
}

// Reads one register through a second, short-lived handle, because the FX3 needs 4-byte addressing
// while the main handle uses 2-byte. The output word changes only on success.
bool Eeprom::fx3_read(uint32_t reg, uint32_t& word) {
    if (!device_) return fail(eeburn_device_msg::FX3_BEFORE_OPEN);
    ScopedDevice fx3(vopend(name_.c_str(), VTCR_ADDR_4BYTES));
    if (!fx3) return fail(eeburn_device_msg::FX3_OPEN_FAILED, name_.c_str());
    vset_i2c_slave(fx3.get(), fx3_address_);
    unsigned int value = 0;
    const int n = vread4(fx3.get(), reg, &value);
    // Closed before the count is checked, so both outcomes leave no second handle open.
    fx3.close();
    if (n != 4) return fail(eeburn_device_msg::FX3_ACCESS_FAILED);
    word = value;
    return true;
}

// Takes both image addresses from one register word. For 0x04025000, bits 8 to 14 give primary
// 0x50; bits 16 and 17 hold 2 and bit 26 holds 1, so the secondary is 0x50 | 4 | 1 = 0x55. The FX3
// address is kept, and readDeviceId uses it as well.
bool Eeprom::InitImageAddressesFromFx3(uint8_t fx3Address) {
    fx3_address_ = fx3Address;
    uint32_t word = 0;
    if (!fx3_read(cr::FX3_EEPROMS, word)) return false;
    setPrimaryAddress(uint8_t((word >> 8) & 0x7F));
    setSecondaryAddress(uint8_t(0x50 | (((word >> 16) & 3) << 1) | ((word >> 26) & 1)));
    return true;
}

bool Eeprom::readDeviceId(uint32_t& id) {
    uint32_t word = 0;
    if (!fx3_read(cr::SWITCH_ID, word)) return false;
    id = word & DEVICE_ID_MASK;
    return true;
}

bool Eeprom::read_field(uint32_t reg, int shift, int width, uint32_t& value) {
    unsigned int word = 0;
    if (vread4(device_.get(), reg, &word) != 4) return system_error(eeburn_device_msg::CR_READ_FAILED);
    value = (word >> shift) & field_mask(width);
    return true;
}

// Reads the register first and puts back the bits outside the field, so neighbouring fields keep
// their values.
bool Eeprom::write_field(uint32_t reg, int shift, int width, uint32_t value) {
    unsigned int word = 0;
    if (vread4(device_.get(), reg, &word) != 4) return system_error(eeburn_device_msg::CR_READ_FAILED);
    const uint32_t mask = field_mask(width) << shift;
    word = (word & ~mask) | ((value << shift) & mask);
    if (vwrite4(device_.get(), reg, word) != 4) return system_error(eeburn_device_msg::WRITE_FIELD_FAILED);
    return true;
}

// The unit length and the command share the control word; one write sets both,
// so the gateway starts the command with its length in place.
bool Eeprom::set_command(uint32_t unitLength, uint32_t command) {
    unsigned int word = 0;
    if (vread4(device_.get(), cr::EE_GW, &word) != 4) return system_error(eeburn_device_msg::CR_READ_FAILED);
    // For a 4-byte read the two fields add 0x00C00000 and 0x20000000; the slave address in the low
    // bits is preserved.
    word = (word & ~((3u << LENGTH_SHIFT) | (7u << COMMAND_SHIFT))) | ((unitLength & 3) << LENGTH_SHIFT) |
           (command << COMMAND_SHIFT);
    if (vwrite4(device_.get(), cr::EE_GW, word) != 4) return system_error(eeburn_device_msg::WRITE_FIELD_FAILED);
    return true;
}

// The gateway clears the command field when it is done. The first 5001 polls run without a pause,
// the next 100 yield the time slice, and poll 5102 gives up.
bool Eeprom::wait(uint32_t expectedStatus) {
    unsigned int word = 0;
    for (int poll = 1;; ++poll) {
        if (vread4(device_.get(), cr::EE_GW, &word) != 4) return system_error(eeburn_device_msg::CR_READ_FAILED);
        const uint32_t command = word >> COMMAND_SHIFT;
        if (command == 0) break;
        if (poll == MAX_POLLS) {
            retry_ = true;
            return fail(eeburn_device_msg::COMMAND_TIMEOUT, command);
        }
        if (poll > SPIN_POLLS) sleep_ms(0);
    }
    // The status settles together with the command field: the same read gives it.
    const uint32_t status = (word >> STATUS_SHIFT) & field_mask(STATUS_WIDTH);
    // A wrong status leaves retry_ alone, so unlike a timeout it is not tried again.
    if (status != expectedStatus) return fail(eeburn_device_msg::INVALID_STATUS, status, expectedStatus);
    return true;
}

bool Eeprom::eprom_w_trans(int length, const uint8_t* bytes) {
    if (length < 1 || length > 4) return fail(eeburn_device_msg::INVALID_UNIT_LENGTH, length);
    uint32_t data = 0;
    // The first byte goes into the top of the word: 01 02 03 becomes 0x01020300, with a length
    // field of 2.
    for (int i = 0; i < length; ++i) data |= uint32_t(bytes[i]) << (24 - 8 * i);
    if (vwrite4(device_.get(), cr::EE_DATA, data) != 4) return system_error(eeburn_device_msg::WRITE_FIELD_FAILED);
    return set_command(uint32_t(length - 1), CMD_WRITE) && wait(STATUS_UNIT_DONE);
}

bool Eeprom::eprom_r_trans(int length, uint8_t* out) {
    if (length < 1 || length > 4) return fail(eeburn_device_msg::INVALID_UNIT_LENGTH, length);
    if (!set_command(uint32_t(length - 1), CMD_READ) || !wait(STATUS_UNIT_DONE)) return false;
    unsigned int data = 0;
    if (vread4(device_.get(), cr::EE_DATA, &data) != 4) return system_error(eeburn_device_msg::CR_READ_FAILED);
    for (int i = 0; i < length; ++i) out[i] = uint8_t(data >> (24 - 8 * i));
    return true;
}

bool Eeprom::transaction_start(uint32_t offset) {
    uint32_t status = 0;
    if (!read_field(cr::EE_GW, STATUS_SHIFT, STATUS_WIDTH, status)) return false;
    // A half-finished transaction is ended first.
    if (status != 0 && (!set_command(0, CMD_STOP) || !wait(STATUS_STOPPED))) return false;
    // The EEPROM's own address is sent as a 2-byte write unit in the top half of the word: offset
    // 0x1234 becomes 0x12340000, and the 1 passed to set_command means two bytes.
    if (vwrite4(device_.get(), cr::EE_DATA, (offset & 0xFFFF) << 16) != 4)
        return system_error(eeburn_device_msg::WRITE_FIELD_FAILED);
    return set_command(1, CMD_WRITE) && wait(STATUS_UNIT_DONE);
}

// The result is dropped. If the stop did not take effect, the next transaction_start sees a status
// other than 0 and stops again.
void Eeprom::stop() {
    if (set_command(0, CMD_STOP)) wait(STATUS_STOPPED);
}

// An attempt always starts over from the first byte, so a timeout halfway overwrites what was
// already read.
bool Eeprom::pci_read(uint32_t offset, uint8_t* buffer, uint32_t n) {
    std::string last;
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        retry_ = false;
        bool ok = transaction_start(offset);
        // The last unit may be short: 10 bytes go as 4, 4 and 2.
        for (uint32_t done = 0; ok && done < n; done += 4)
            ok = eprom_r_trans(int(std::min<uint32_t>(4, n - done)), buffer + done);
        if (ok) {
            stop();
            return true;
        }
        if (!retry_) return false;
        // Saved before stop(), which can fail too and replace the error text.
        last = err_text();
        stop();
    }
    return fail(eeburn_device_msg::PCI_READ_FAILED, MAX_ATTEMPTS, last.c_str());
}

bool Eeprom::pci_write(uint32_t offset, const uint8_t* data, uint32_t n) {
    const uint32_t delay = eeprom_write_delay_ms(n);
    std::string last;
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        retry_ = false;
        // Only a timeout while starting leads to another attempt; other errors return at once with
        // their own text.
        if (!transaction_start(offset)) {
            if (!retry_) return false;
            last = err_text();
            stop();
            if (delay) sleep_ms(delay);
            continue;
        }
        // A unit that went wrong shows in the verification every burn runs.
        for (uint32_t done = 0; done < n; done += 4) eprom_w_trans(int(std::min<uint32_t>(4, n - done)), data + done);
        stop();
        if (delay) sleep_ms(delay);
        return true;
    }
    return fail(eeburn_device_msg::PCI_WRITE_FAILED, MAX_ATTEMPTS, last.c_str());
}

// A gateway device moves the chunk through the CR-space gateway; an I2C adapter and the
// retrying kinds take it in one block call, repeated while the slave is still busy.
template <class GatewayMove, class BlockMove, class BlockFailed>
bool Eeprom::chunk_transfer(uint8_t i2cAddress, uint32_t n, int block_calls,
                            GatewayMove gateway_move, BlockMove block_move, BlockFailed block_failed) {
    if (!device_) {
        // With no device open the chunk counts as done after the delay, and the buffer is left as
        // it was.
        const uint32_t delay = eeprom_write_delay_ms(n);
        if (delay) sleep_ms(delay);
        return true;
    }
    // The block calls take no slave argument, so the address is put into the handle first; the
    // gateway gets it through its control word instead.
    device_.get()->slave_address = i2cAddress;
    const int kind = device_.get()->kind;
    if (gateway_kind(kind))
        return write_field(cr::EE_GW, SLAVE_SHIFT, SLAVE_WIDTH, i2cAddress & 0x7F) && gateway_move();
    if (kind != 2 && !retrying_kind(kind)) return fail(eeburn_device_msg::UNKNOWN_KIND, kind);
    // Kind 2 gets one call; the retrying kinds get up to 257 for a write and 17 for a read.
    const int calls = kind == 2 ? 1 : block_calls;
    for (int i = 0; i < calls; ++i)
        if (block_move() == int(n)) return true;
    return block_failed();
}

bool Eeprom::chunk_write(uint8_t i2cAddress, uint32_t offset, const uint8_t* data, uint32_t n) {
    return chunk_transfer(
        i2cAddress, n, BLOCK_WRITE_CALLS, [&] { return pci_write(offset, data, n); },
        [&] { return vwrite64(device_.get(), offset, data, int(n)); },
        [&] { return fail(eeburn_device_msg::I2C_WRITE_ERROR, i2cAddress, offset, vtcr_strerror(errno)); });
}

bool Eeprom::chunk_read(uint8_t i2cAddress, uint32_t offset, uint8_t* data, uint32_t n) {
    return chunk_transfer(
        i2cAddress, n, BLOCK_READ_CALLS, [&] { return pci_read(offset, data, n); },
        [&] { return vread64(device_.get(), offset, data, int(n)); },
        [&] { return fail(eeburn_device_msg::I2C_READ_ERROR, i2cAddress, offset, vtcr_strerror(errno)); });
}

// Chunks end on page boundaries: 40 bytes at offset 30 go as 2, 32 and 6. A failure leaves the
// earlier chunks written, and progress counts only finished ones.
bool Eeprom::write(uint8_t i2cAddress, uint32_t offset, const std::vector<uint8_t>& data) {
    if (!lock()) return false;
    size_t pos = 0;
    while (pos < data.size()) {
        const uint32_t n = uint32_t(std::min<size_t>(WRITE_PAGE - offset % WRITE_PAGE, data.size() - pos));
        if (!chunk_write(i2cAddress, offset, data.data() + pos, n)) return false;
        if (progress_) progress_->update(n);
        offset += n;
        pos += n;
    }
    return true;
}

// Appends to out and keeps what it held. After a failure out still has its full new length, with
// zeros where nothing was read, so callers must go by the result.
bool Eeprom::read(uint8_t i2cAddress, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    out.resize(start + size, 0);
    for (uint32_t done = 0; done < size;) {
        const uint32_t n = std::min(READ_CHUNK, size - done);
        if (!chunk_read(i2cAddress, offset + done, out.data() + start + done, n)) return false;
        if (progress_) progress_->update(n);
        done += n;
    }
    return true;
}

// Slices are cut one after another, so the segments must come in the order of the data and their
// sizes must add up to its length.
bool Eeprom::writeLinear(uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<swimage::EepromSegment> segments;
    if (!linearSegments(address, uint32_t(data.size()), segments)) return false;
    size_t pos = 0;
    for (const swimage::EepromSegment& s : segments) {
        const std::vector<uint8_t> slice(data.begin() + long(pos), data.begin() + long(pos + s.size));
        if (!write(s.i2cAddress, s.offset, slice)) return false;
        pos += s.size;
    }
    return true;
}

}  // namespace eeburn
