// The switch's EEPROMs through the device access library: register by register
// through the switch's own I2C master (the EEPROM gateway in CR-space) on
// handle kinds 0, 1 and 6, or by the library's I2C block transfers on the
// others. Writes go in chunks that never cross a 32-byte EEPROM page, reads in
// chunks of at most 64 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/owner_lock.h"
#include "devaccess/device_handle.h"
#include "eeburn/device/eeprom_base.h"
#include "eeburn/device/transfer_progress.h"

namespace eeburn {

class Eeprom : public EepromBase {
public:
    static constexpr uint8_t DEFAULT_FX3_ADDRESS = 0x6C;

    Eeprom() = default;
    ~Eeprom() override { close(); }
    Eeprom(const Eeprom&) = delete;
    Eeprom& operator=(const Eeprom&) = delete;

    bool open(const char* name) override;
    bool close() override;
    bool read(uint8_t i2cAddress, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) override;
    // Writes data to the EEPROM at i2cAddress from offset on.
    virtual bool write(uint8_t i2cAddress, uint32_t offset, const std::vector<uint8_t>& data);
    virtual bool writeLinear(uint32_t address, const std::vector<uint8_t>& data);
    // Not owned; told the length of every chunk moved. Null to detach.
    virtual void setProgress(TransferProgress* sink) { progress_ = sink; }

    // Takes the switch for this process until close, so that no other burner
    // on this host writes its EEPROMs meanwhile; fails, naming the holder,
    // while another has it. A write takes it when nobody did before.
    bool lock();

    // Sets the primary and secondary EEPROM addresses from the FX3 chip's register.
    bool InitImageAddressesFromFx3(uint8_t fx3Address);
    // The switch's device id, read from the FX3 chip at the address the
    // addresses came from (or the one set here).
    bool readDeviceId(uint32_t& id);
    void setFx3Address(uint8_t fx3Address) { fx3_address_ = fx3Address; }

    // One field of a CR-space register, and its read-modify-write.
    bool read_field(uint32_t reg, int shift, int width, uint32_t& value);
    bool write_field(uint32_t reg, int shift, int width, uint32_t value);
    // One gateway unit of 1 to 4 bytes.
    bool eprom_w_trans(int length, const uint8_t* bytes);
    bool eprom_r_trans(int length, uint8_t* out);
    // One I2C transaction through the gateway, repeated while the gateway times out.
    bool pci_read(uint32_t offset, uint8_t* buffer, uint32_t n);
    bool pci_write(uint32_t offset, const uint8_t* data, uint32_t n);

    DeviceHandle* handle() const { return device_.get(); }

private:
    bool wait(uint32_t expectedStatus);
    bool set_command(uint32_t unitLength, uint32_t command);
    bool transaction_start(uint32_t offset);
    void stop();
    bool chunk_write(uint8_t i2cAddress, uint32_t offset, const uint8_t* data, uint32_t n);
    bool chunk_read(uint8_t i2cAddress, uint32_t offset, uint8_t* data, uint32_t n);
    template <class GatewayMove, class BlockMove, class BlockFailed>
    bool chunk_transfer(uint8_t i2cAddress, uint32_t n, int block_calls,
                        GatewayMove gateway_move, BlockMove block_move, BlockFailed block_failed);
    bool system_error(const char* fmt);
    // One word of the FX3 chip's registers, through a handle of its own.
    bool fx3_read(uint32_t reg, uint32_t& word);

    TransferProgress* progress_ = nullptr;
    ScopedDevice device_;
    bool retry_ = false;
    std::string name_;
    uint8_t fx3_address_ = DEFAULT_FX3_ADDRESS;
    OwnerLock owner_;
    bool locked_ = false;
};

// The gateway's wait for a write of n bytes to settle, in milliseconds.
uint32_t eeprom_write_delay_ms(uint32_t n);

}  // namespace eeburn
