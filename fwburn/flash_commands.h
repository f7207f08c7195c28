// The flash maintenance commands: read and write single words and blocks,
// erase a sector and show the flash's CFI data.
#pragma once

#include <cstdint>

#include "fwburn/command_context.h"
#include "fwburn/flash/image_source.h"

namespace fwburn {

bool run_rw(CommandContext& ctx);
bool run_rb(CommandContext& ctx);
bool run_ww(CommandContext& ctx);
bool run_wwne(CommandContext& ctx);
bool run_wb(CommandContext& ctx);
bool run_wbne(CommandContext& ctx);
bool run_erase(CommandContext& ctx);
bool run_cfi(CommandContext& ctx);

// Saves length bytes of a source from an address into a file, which is opened
// first. Prints its own failures ("Can't open ", the read failure, "Write error").
bool save_range(ImageSource& source, uint32_t address, uint32_t length, const char* path);

}  // namespace fwburn
