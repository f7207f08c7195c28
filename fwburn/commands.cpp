/*
 * Maps a command id to its handler through a static table and runs it: dispatch_command takes the
 * id from the context, find_handler scans the table, and the handler's result is passed back as
 * the outcome.
 */
#include "fwburn/commands.h"

#include <cstdio>

#include "fwburn/burn_command.h"
#include "fwburn/flash_commands.h"
#include "fwburn/image_commands.h"
#include "fwburn/messages.h"

namespace {

struct HandlerEntry {
    CommandId id;
    CommandHandler handler;
};

// One line per command; each helper adds the lines of its own commands.
const HandlerEntry HANDLERS[] = {
    {CMD_CLEAR_SEMAPHORE, run_clear_semaphore},
    {CMD_BURN, run_burn},
    {CMD_BB, run_bb},
    {CMD_QUERY, run_query},
    {CMD_VERIFY, run_verify},
    {CMD_RI, run_ri},
    {CMD_DC, run_dc},
    {CMD_RW, run_rw},
    {CMD_RB, run_rb},
    {CMD_WW, run_ww},
    {CMD_WWNE, run_wwne},
    {CMD_WB, run_wb},
    {CMD_WBNE, run_wbne},
    {CMD_ERASE, run_erase},
    {CMD_CFI, run_cfi},
};

}  // namespace

// The first entry with the id wins; null means no entry, which the caller must check before
// calling.
CommandHandler find_handler(int id) {
    for (const HandlerEntry& entry : HANDLERS)
        if (entry.id == id) return entry.handler;
    return nullptr;
}

bool dispatch_command(CommandContext& ctx) {
    CommandHandler handler = find_handler(ctx.id);
    if (!handler) {
        printf(MSG_INVALID_COMMAND_ID, int(ctx.id));
        return false;
    }
    return handler(ctx);
}

bool run_clear_semaphore(CommandContext&) { return true; }
