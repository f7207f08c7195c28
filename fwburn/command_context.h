// What every fwburn command handler receives.
//
// Adding a command: write `bool run_xxx(CommandContext&)` in your own file,
// declare it in your own header, and add its row to the command table
// (command_table.cpp). A handler prints its own messages (messages.h style:
// "*** ERROR *** ...") and returns true for exit status 0, false for 1. The
// flash and image file are opened before the handler runs and closed after it,
// on every path, by the run sequence; so a handler never calls exit().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fwburn/burn_options.h"

namespace fwburn {

class FlashDevice;
class FileImage;
class ImageSource;

// Identifiers of the command table; the numbers are part of the
// "Invalid command %d." and input-check messages.
enum CommandId {
    CMD_BURN = 1,
    CMD_BB = 2,
    CMD_QUERY = 3,
    CMD_VERIFY = 4,
    CMD_RW = 5,
    CMD_RB = 6,
    CMD_WW = 7,
    CMD_WWNE = 8,
    CMD_WB = 9,
    CMD_WBNE = 10,
    CMD_ERASE = 11,
    CMD_DC = 12,
    CMD_RI = 13,
    CMD_CFI = 14,
    CMD_CLEAR_SEMAPHORE = 15,
};

struct CommandContext {
    CommandId id;
    const char* name;                 // the command's full name ("burn")
    std::vector<std::string> params;  // the arguments after the command word
    const BurnOptions& options;

    FlashDevice* flash;  // the opened flash, or null without -device
    FileImage* image;    // the opened image file, or null without -image
    // Where query, verify, rb and dc read: the image file when given, else the flash.
    ImageSource* source;
    const char* source_kind;  // "Image file" or "Flash"
    const char* source_name;  // the file name or the device name
    int port_count;           // the adapter's ports; 2 without a device
};

using CommandHandler = bool (*)(CommandContext& ctx);

}  // namespace fwburn
