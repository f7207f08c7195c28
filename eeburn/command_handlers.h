// eeburn's commands, each the handler of its row in the command table. The run
// sequence opens the device and the image file before a handler runs; a
// handler prints its own messages and returns the exit status.
#pragma once

#include <string>
#include <vector>

#include "eeburn/command_line.h"

namespace eeburn {

class Eeprom;
class EepromBase;
class EepromImageFile;
class SwitchBurner;

struct RunContext {
    const EeburnOptions& options;
    const std::vector<std::string>& params;  // the arguments after the command word
    Eeprom& device;                          // not opened without -device
    EepromImageFile& file;                   // not opened without -image
    EepromBase& source;                      // what query and verify read: the image file when given
    SwitchBurner& burner;
};

// Prints a failure with the prefix and answers the exit status 1; a text that
// came from elsewhere is never a format.
int error(const std::string& text);

int run_burn(RunContext& run);
int run_bb(RunContext& run);
int run_query(RunContext& run);
int run_verify(RunContext& run);
int run_rb(RunContext& run);
int run_ri(RunContext& run);

}  // namespace eeburn
