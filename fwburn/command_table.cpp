/*
 * Keeps the commands in one static array, looks them up by typed word or by id, builds the help
 * summary from them and runs their handlers. Matching and formatting are left to the shared cli
 * functions, which get the array as a span. dispatch_command works from the id in the context, not
 * from the typed word, and passes the handler's result back.
 */
#include "fwburn/command_table.h"

#include <cstdio>

#include "fwburn/burn_command.h"
#include "fwburn/flash_commands.h"
#include "fwburn/image_commands.h"
#include "fwburn/messages.h"

namespace fwburn {

namespace {

using cli::INPUT_BOTH;
using cli::INPUT_DEVICE;
using cli::INPUT_IMAGE;

// The columns after the name say whether it may be abbreviated and how many arguments are allowed:
// rb takes up to 3, address, size and output name, and wbne has no limit because its data words
// vary in number. A null last column marks a command that has no entry in the help summary.
const CommandInfo COMMANDS[] = {
    {CMD_BURN, "burn", true, 0, INPUT_BOTH, run_burn, "        b[urn]              - Burn flash\n"},
    {CMD_BB, "bb", false, 0, INPUT_BOTH, run_bb,
     "        bb                  - Burn Block - Burns the given image as is. No checks are done.\n"},
    {CMD_QUERY, "query", true, 0, INPUT_IMAGE | INPUT_DEVICE, run_query,
     "        q[uery]             - Query misc. flash/FW characteristics\n"},
    {CMD_VERIFY, "verify", true, 0, INPUT_IMAGE | INPUT_DEVICE, run_verify,
     "        v[erify]            - Verify entire flash\n"},
    {CMD_RW, "rw", false, 1, INPUT_DEVICE, run_rw, "        rw       <addr>     - Read one dword from flash\n"},
    {CMD_RB, "rb", false, 3, INPUT_IMAGE | INPUT_DEVICE, run_rb,
     "        rb       <addr> <size> [out-file]\n"
     "                            - Read a data block from flash\n"},
    {CMD_WW, "ww", false, 2, INPUT_DEVICE, run_ww,
     "        ww       <addr> <data>\n"
     "                            - Write one dword to flash\n"},
    {CMD_WWNE, "wwne", false, 2, INPUT_DEVICE, run_wwne,
     "        wwne     <addr> <data>\n"
     "                            - Write one dword to flash without sector erase\n"},
    {CMD_WB, "wb", false, 2, INPUT_DEVICE, run_wb, nullptr},
    {CMD_WBNE, "wbne", false, cli::NO_LIMIT, INPUT_DEVICE, run_wbne,
     "        wbne     <addr> <size> <data ...>\n"
     "                            - Write a data block to flash without sector erase\n"},
    {CMD_ERASE, "erase", true, 1, INPUT_DEVICE, run_erase, "        e[rase]  <addr>     - Erase sector\n"},
    {CMD_DC, "dc", false, 1, INPUT_IMAGE | INPUT_DEVICE, run_dc,
     "        dc       [out-file] - Dump Configuration: print fw configuration file for the given image.\n"},
    {CMD_RI, "ri", false, 1, INPUT_DEVICE, run_ri, "        ri       <out-file> - Read the fw image on the flash.\n"},
    {CMD_CLEAR_SEMAPHORE, "clear_semaphore", false, 0, INPUT_DEVICE, run_clear_semaphore, nullptr},
    {CMD_CFI, "cfi", false, 0, INPUT_DEVICE, run_cfi, nullptr},
};

// The help lists the commands in an order of its own.
const int SUMMARY_ORDER[] = {CMD_BURN, CMD_ERASE, CMD_QUERY, CMD_RW, CMD_VERIFY, CMD_WW,
                             CMD_BB,   CMD_WWNE,  CMD_WBNE,  CMD_RB, CMD_RI,     CMD_DC};

}  // namespace

// The array is static, so the span stays valid for the whole run.
std::span<const CommandInfo> command_table() { return COMMANDS; }

const CommandInfo* find_command(const char* word) { return cli::find_command(command_table(), word); }

const CommandInfo* find_command(int id) { return cli::find_command(command_table(), id); }

std::string command_summary() { return cli::command_summary(command_table(), SUMMARY_ORDER); }

bool dispatch_command(CommandContext& ctx) {
    const CommandInfo* row = find_command(ctx.id);
    // Covers both an id that no row has and a row whose handler is null.
    if (!row || !row->handler) {
        printf(fwburn_msg::INVALID_COMMAND_ID, int(ctx.id));
        return false;
    }
    return row->handler(ctx);
}

// Needed although it does nothing: without a handler in its row, dispatch_command would report the
// command as an invalid id.
bool run_clear_semaphore(CommandContext&) { return true; }

}  // namespace fwburn
