// Programming and erase of AMD-style parallel flash (CFI command set 2): one
// unlocked program sequence per byte with data polling, optionally in unlock
// bypass mode, through the firmware scratchpad, or with byte-mode addresses.
#pragma once

#include <cstdint>

#include "fwburn/flash/erasing_command_set.h"
#include "fwburn/flash/scratchpad.h"

namespace fwburn {

class AmdCommandSet : public ErasingCommandSet {
public:
    AmdCommandSet(FlashDevice& flash, Scratchpad& scratchpad);

    bool write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) override;
    // Zeroes the sector's first word before erasing, so that an interrupted
    // erase never leaves that word's old content behind.
    bool erase_sector(uint32_t address) override;
    bool reset() override;

private:
    bool enter_bypass();
    bool leave_bypass();
    bool program_byte(uint32_t address, uint8_t byte, bool bypass);
    // Reads until the bytes at the address equal the expected ones.
    bool wait_programmed(uint32_t address, const uint8_t* expected, uint32_t count, bool no_verify);

    // The unlock addresses; byte mode shifts them for parts addressed by bytes.
    struct Unlock {
        uint32_t first, second;
    };
    Unlock unlock_addresses() const;

    FlashDevice& cfi_;
    Scratchpad& scratchpad_;
};

}  // namespace fwburn
