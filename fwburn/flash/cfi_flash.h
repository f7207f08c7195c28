// Parallel NOR flash behind the adapter's CR-space flash gateway: one byte per
// write cycle, one 32-bit word per read, 512 KB banks driven by GPIO lines.
// The part is identified by its Common Flash Interface query.
#pragma once

#include <cstdint>
#include <string>

#include "fwburn/flash/flash_device.h"
#include "fwburn/flash/scratchpad.h"

// What the CFI query keeps. Timeouts are in microseconds (writes) and
// milliseconds (erases), already converted from their exponents.
namespace fwburn {

struct CfiRecord {
    uint8_t manufacturer_id = 0;
    uint8_t device_id = 0;
    char query_string[4] = {0, 0, 0, 0};  // "QRY"
    uint16_t primary_command_set = 0;
    uint16_t primary_table = 0;
    uint16_t alternate_command_set = 0;
    uint16_t alternate_table = 0;
    float vcc_min = 0, vcc_max = 0, vpp_min = 0, vpp_max = 0;  // volts
    uint32_t typical_write_timeout = 0;
    uint32_t typical_buffer_timeout = 0;
    uint32_t typical_block_erase_timeout = 0;
    uint32_t typical_chip_erase_timeout = 0;
    uint32_t max_write_timeout = 0;
    uint32_t max_buffer_timeout = 0;
    uint32_t max_block_erase_timeout = 0;
    uint32_t max_chip_erase_timeout = 0;
    uint32_t device_size = 0;  // bytes
    uint16_t interface_code = 0;
    uint32_t write_buffer_size = 0;  // bytes
    int region_count = 0;
    EraseRegion regions[FlashGeometry::MAX_REGIONS];
    // Primary vendor-specific extended table.
    char extended_string[4] = {0, 0, 0, 0};  // "PRI"
    uint8_t major_version = 0, minor_version = 0;
    uint8_t sensitive_unlock = 0, erase_suspend = 0, sector_protect = 0, temporary_unprotect = 0;
    uint8_t protection_scheme = 0, simultaneous = 0, burst_mode = 0, page_mode = 0;
};

// A record holding only a geometry, every CFI-only field zero (serial flash).
CfiRecord record_from_geometry(const FlashGeometry& geometry);
// The cfi command's report of a record.
std::string format_cfi(const CfiRecord& record);

class CfiFlash : public FlashDevice {
public:
    CfiFlash();

    // Takes the scratchpad address from the options and says whether it is used, then opens.
    bool open(const char* device, bool force_lock, bool skip_init, const FlashOptions& options = {}) override;
    bool read4(uint32_t address, uint32_t* word) override;
    bool wait_gateway(const char* operation) override;
    bool setup_gpio() override;
    // Query, checks and command set.
    bool probe_flash() override;
    // One raw write cycle in the current bank; callers select the bank first.
    bool write_cycle(uint32_t address, uint8_t byte) override;
    bool select_bank(uint32_t bank) override;

    // Runs the CFI query into the record and leaves the part in query mode.
    bool query_cfi(CfiRecord& record);
    // Queries again and returns the part to read-array mode.
    bool requery(CfiRecord& record);
    const CfiRecord& cfi() const { return cfi_; }

    bool scratchpad_enabled() const { return scratchpad_.enabled(); }

    static constexpr unsigned BANK_SHIFT = 19;

private:
    // Where the query command goes for the bus width the options give.
    uint32_t query_address() const;

    Scratchpad scratchpad_;
    CfiRecord cfi_;
};

}  // namespace fwburn
