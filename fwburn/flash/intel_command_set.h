// Programming and erase of Intel-style parallel flash (CFI command set 1),
// through the write buffer or byte by byte; both read the status register.
#pragma once

#include <cstdint>

#include "fwburn/flash/erasing_command_set.h"

namespace fwburn {

class IntelCommandSet : public ErasingCommandSet {
public:
    using ErasingCommandSet::ErasingCommandSet;

    bool erase_sector(uint32_t address) override;
    bool reset() override;

protected:
    bool erase_block(uint32_t address);
    // The status byte read at an address (the byte of its word at the lowest address).
    bool read_status(uint32_t address, uint8_t& status);
    // Polls the status at an address until ready; fails with the given text
    // (after a reset when asked) when it never gets there.
    bool wait_ready(uint32_t address, uint8_t& status, const char* timeout_text, bool reset_on_timeout);
};

class IntelByteCommandSet : public IntelCommandSet {
public:
    using IntelCommandSet::IntelCommandSet;
    bool write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) override;
};

class IntelBufferedCommandSet : public IntelCommandSet {
public:
    using IntelCommandSet::IntelCommandSet;
    bool write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) override;
};

}  // namespace fwburn
