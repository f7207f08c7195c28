// The commands that read an image: verify, query, ri (save the flash's image
// to a file) and dc (dump the FW configuration).
#pragma once

#include "fwburn/command_context.h"

namespace fwburn {

bool run_verify(CommandContext& ctx);
bool run_query(CommandContext& ctx);
bool run_ri(CommandContext& ctx);
bool run_dc(CommandContext& ctx);

}  // namespace fwburn
