// The firmware's scratchpad helper of a parallel flash: the firmware programs
// one word at a time at an address the user names, and the burner waits for it.
#pragma once

#include <cstdint>

#include "common/message_sink.h"
#include "fwburn/flash/flash_device.h"

namespace fwburn {

class Scratchpad {
public:
    // Takes the address as the user gave it (null = no scratchpad) and says
    // whether it is used.
    void configure(const char* address_text, MessageSink& out);
    bool enabled() const { return enabled_; }
    // Programs one word (four bytes in address order) and waits for it to finish.
    bool write(FlashDevice& flash, uint32_t address, const uint8_t* bytes);

private:
    uint32_t address_ = 0;
    bool enabled_ = false;
};

}  // namespace fwburn
