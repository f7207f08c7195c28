// Serial SPI flash behind the adapter's SPI gateway: up to four devices of
// equal size, one per bank, sized by their electronic signatures; 16-byte page
// programming and 64 KB sector erase.
#pragma once

#include <cstdint>

#include "fwburn/flash/erasing_command_set.h"
#include "fwburn/flash/flash_device.h"

namespace fwburn {

class SerialSpiFlash : public FlashDevice {
public:
    SerialSpiFlash();

    bool read4(uint32_t address, uint32_t* word) override;
    bool wait_gateway(const char* operation) override;
    bool setup_gpio() override;
    // Finds the devices by their signatures and fixes the geometry.
    bool probe_flash() override;
    // SPI has no raw write cycles.
    bool write_cycle(uint32_t, uint8_t) override { return true; }
    bool select_bank(uint32_t bank) override;
    // The electronic signature answered to an instruction by the selected device.
    virtual bool read_signature(uint8_t instruction, uint8_t& signature);

    // Gateway operations of the command set.
    bool write_enable();
    // Runs an instruction at an address inside the selected device, with the
    // data words to send (page program) loaded before the gateway starts.
    bool start(uint8_t instruction, uint32_t address, uint32_t control, const char* operation,
               const uint8_t* data = nullptr, uint32_t length = 0);
    // Polls the status register until write-in-progress clears: from poll
    // number sleep_from + 1 on, each poll sleeps pause_ms first; after limit
    // polls the command set is reset and the write fails.
    bool wait_write_done(int limit, int sleep_from, uint64_t pause_ms);

    static constexpr uint32_t BLOCK_SIZE = 16;
    static constexpr uint32_t SECTOR_SIZE = 0x10000;
    static constexpr uint32_t MAX_BANK = 3;

private:
    uint32_t in_device(uint32_t address) const;
};

class SpiCommandSet : public ErasingCommandSet {
public:
    explicit SpiCommandSet(SerialSpiFlash& flash) : ErasingCommandSet(flash), spi_(flash) {}

    bool write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) override;
    bool erase_sector(uint32_t address) override;
    bool reset() override { return true; }
    // Programs one page of exactly the block size.
    bool page_program(uint32_t address, const uint8_t* data, uint32_t length);

private:
    SerialSpiFlash& spi_;
};

}  // namespace fwburn
