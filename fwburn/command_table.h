// fwburn's one command table: each command's id, name, whether it may be
// abbreviated, its argument limit, the inputs it needs and its handler.
#pragma once

#include <vector>

#include "fwburn/command_context.h"

// Bits of the input state: what the user gave among a device and an image file.
enum InputState : unsigned {
    INPUT_NONE = 1,
    INPUT_IMAGE = 2,
    INPUT_DEVICE = 4,
    INPUT_BOTH = 8,
};

struct CommandInfo {
    CommandId id;
    const char* name;
    bool abbreviation;  // any leading part of the name selects the command
    int max_params;     // -1 = no limit
    unsigned needs;     // the input states in which the command may run
    CommandHandler handler;
};

// The command table in lookup order.
const std::vector<CommandInfo>& command_table();
// The row matching a typed command word, or null.
const CommandInfo* find_command(const char* word);
const CommandInfo* find_command(int id);

// Runs the command's handler; an id without one prints
// "*** INTERNAL ERROR *** Invalid command %d.\n" and fails.
bool dispatch_command(CommandContext& ctx);

// clear_semaphore: the forced open already took the semaphore and the
// clean-up releases it, so there is nothing left to do.
bool run_clear_semaphore(CommandContext& ctx);
