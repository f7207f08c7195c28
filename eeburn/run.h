// eeburn's run sequence: from the argument vector to the exit status.
#pragma once

namespace eeburn {

int run_eeburn(int argc, char** argv);

}  // namespace eeburn
