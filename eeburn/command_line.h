// eeburn's command line: the switches and the command table, as rows of the
// common command-line kit, and the checks that run before any device or file
// is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/cli_commands.h"
#include "common/cli_switches.h"

namespace eeburn {

enum CommandId { CMD_BURN = 1, CMD_BB, CMD_QUERY, CMD_VERIFY, CMD_RB, CMD_RI };

struct RunContext;
// A command's work: the exit status, after its messages.
using CommandHandler = int (*)(RunContext& run);
using CommandInfo = cli::Command<CommandHandler>;

struct EeburnOptions {
    std::string device;
    std::string image;
    bool yes = false;
    bool failsafe = true;
    std::optional<std::string> guid, sysguid, bsn, ndesc;
    uint32_t fx3 = 0x6C;
    uint32_t primary = 0;
    uint32_t secondary = 0;
    bool json = false;            // --json: query and verify answer with one JSON object
    bool list_supported = false;  // --list-supported: list the switches instead of a command
};

using CommandLine = cli::CommandLine<EeburnOptions>;

// Parses the switches; -1 to go on, or the exit status (after printing) when the run ends here.
int parse_command_line(int argc, char** argv, CommandLine& out);
// The help entries of the commands, in the order given.
std::string command_summary(std::span<const int> order);
const CommandInfo* find_command(const std::string& word);
unsigned input_state(const EeburnOptions& options);
// False after printing the message.
bool CheckCommandInputs(const CommandInfo& command, unsigned state);
bool CheckMaxCmdArguments(const CommandInfo& command, int count);

void print_help(bool extended);

}  // namespace eeburn
