// What an EEPROM device reports while it moves bytes, so that the operation
// above it can show how far a phase has come.
#pragma once

#include <cstdint>

namespace eeburn {

class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // n more bytes were moved.
    virtual void update(uint32_t n) = 0;
};

}  // namespace eeburn
