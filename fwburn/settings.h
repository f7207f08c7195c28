// fwburn's settings that its switches choose for the flash, the verify walk
// and the questions. Only the front end holds them; it hands them down as
// options when it opens the flash or calls a layer.
#pragma once

#include "common/last_error.h"
#include "common/question.h"
#include "fwburn/flash/flash_device.h"

struct Settings {
    bool print_crc = false;      // -crc
    bool assume_yes = false;     // -yes
    bool no_erase = false;       // -noerase
    bool no_burn = false;        // -noburn
    bool unlock_bypass = false;  // -unlock
    bool byte_write = false;     // -bytewrite
    bool byte_mode = false;      // -byte_mode
};

Settings& settings();

// How fwburn's questions are answered: "y" is echoed under -yes.
QuestionMode question_mode();
// fwburn's yes/no question; a no leaves its reason in err.
bool ask(const char* question, LastError& err);
// The flash options the switches chose, with the firmware scratchpad address
// that FWBURN_USE_SCRATCHPAD names.
FlashOptions flash_options();
