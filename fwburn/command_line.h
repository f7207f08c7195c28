// fwburn's command line: the switches, and the checks of a command's inputs
// and arguments against its row of the command table, which run before any
// device or file is opened. Every failure here prints its own message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/cli_switches.h"
#include "fwburn/command_context.h"
#include "fwburn/command_table.h"

namespace fwburn {

using CommandLine = cli::CommandLine<BurnOptions>;

// Parses the switches and splits off the command word and its parameters.
// Returns -1 to go on with the run, or the exit status when the run ends here
// (version, help, or a switch error, each already printed).
int parse_command_line(int argc, char** argv, CommandLine& out);

unsigned input_state(const BurnOptions& options);
// False (after the message) when the command cannot run in this input state.
bool CheckCommandInputs(int id, unsigned state);
// False (after the message) when more parameters than allowed were given.
bool CheckMaxCmdArguments(int id, int count);

// A hexadecimal GUID with an optional "0x"; prints the syntax message on failure.
bool parse_guid(const char* text, uint64_t& guid);
// The four GUIDs that a board serial number stands for; prints the format or
// range message on failure.
bool parse_bsn(const char* text, uint64_t guids[GUID_COUNT]);

}  // namespace fwburn
