// burn: writes an image file into the flash, carrying the board's GUIDs, VSD
// and PSID over from the firmware already there, failsafe unless -nofs.
// bb (block burn): writes the image file exactly as given, not failsafe.
#pragma once

#include "fwburn/command_context.h"

namespace fwburn {

bool run_burn(CommandContext& ctx);
bool run_bb(CommandContext& ctx);

}  // namespace fwburn
