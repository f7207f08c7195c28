#include "fwburn/command_table.h"

#include <cstdio>
#include <cstring>

#include "fwburn/burn_command.h"
#include "fwburn/flash_commands.h"
#include "fwburn/image_commands.h"
#include "fwburn/messages.h"

const std::vector<CommandInfo>& command_table() {
    static const std::vector<CommandInfo> table = {
        {CMD_BURN, "burn", true, 0, INPUT_BOTH, run_burn},
        {CMD_BB, "bb", false, 0, INPUT_BOTH, run_bb},
        {CMD_QUERY, "query", true, 0, INPUT_IMAGE | INPUT_DEVICE, run_query},
        {CMD_VERIFY, "verify", true, 0, INPUT_IMAGE | INPUT_DEVICE, run_verify},
        {CMD_RW, "rw", false, 1, INPUT_DEVICE, run_rw},
        {CMD_RB, "rb", false, 3, INPUT_IMAGE | INPUT_DEVICE, run_rb},
        {CMD_WW, "ww", false, 2, INPUT_DEVICE, run_ww},
        {CMD_WWNE, "wwne", false, 2, INPUT_DEVICE, run_wwne},
        {CMD_WB, "wb", false, 2, INPUT_DEVICE, run_wb},
        {CMD_WBNE, "wbne", false, -1, INPUT_DEVICE, run_wbne},
        {CMD_ERASE, "erase", true, 1, INPUT_DEVICE, run_erase},
        {CMD_DC, "dc", false, 1, INPUT_IMAGE | INPUT_DEVICE, run_dc},
        {CMD_RI, "ri", false, 1, INPUT_DEVICE, run_ri},
        {CMD_CLEAR_SEMAPHORE, "clear_semaphore", false, 0, INPUT_DEVICE, run_clear_semaphore},
        {CMD_CFI, "cfi", false, 0, INPUT_DEVICE, run_cfi},
    };
    return table;
}

const CommandInfo* find_command(const char* word) {
    const size_t n = strlen(word);
    for (const CommandInfo& row : command_table()) {
        // An empty word (an empty shell variable) must not select the first abbreviable command.
        const bool hit = row.abbreviation ? n > 0 && n <= strlen(row.name) && strncmp(row.name, word, n) == 0
                                          : strcmp(row.name, word) == 0;
        if (hit) return &row;
    }
    return nullptr;
}

const CommandInfo* find_command(int id) {
    for (const CommandInfo& row : command_table())
        if (row.id == id) return &row;
    return nullptr;
}

bool dispatch_command(CommandContext& ctx) {
    const CommandInfo* row = find_command(ctx.id);
    if (!row || !row->handler) {
        printf(fwburn_msg::INVALID_COMMAND_ID, int(ctx.id));
        return false;
    }
    return row->handler(ctx);
}

bool run_clear_semaphore(CommandContext&) { return true; }
