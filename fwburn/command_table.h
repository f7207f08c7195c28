// fwburn's one command table, as rows of the common command-line kit: each
// command's id, name, whether it may be abbreviated, its argument limit, the
// inputs it needs, its handler and its entry in the help's command summary.
#pragma once

#include <span>
#include <string>

#include "common/cli_commands.h"
#include "fwburn/command_context.h"

namespace fwburn {

using CommandInfo = cli::Command<CommandHandler>;

// The command table in lookup order.
std::span<const CommandInfo> command_table();
// The row matching a typed command word, or null.
const CommandInfo* find_command(const char* word);
const CommandInfo* find_command(int id);

// The help's command summary, in the help's own order.
std::string command_summary();

// Runs the command's handler; an id without one prints
// "*** INTERNAL ERROR *** Invalid command %d.\n" and fails.
bool dispatch_command(CommandContext& ctx);

// clear_semaphore: the forced open already took the semaphore and the
// clean-up releases it, so there is nothing left to do.
bool run_clear_semaphore(CommandContext& ctx);

}  // namespace fwburn
