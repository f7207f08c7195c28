// Process-wide settings of fwburn, set by its switches and read by the flash
// and burn code; and the log channel that the quiet setting silences.
#pragma once

#include "common/last_error.h"

struct Settings {
    bool print_crc = false;      // -crc
    bool quiet = false;          // set while a command verifies or queries silently
    bool assume_yes = false;     // -yes
    bool no_erase = false;       // -noerase
    bool no_burn = false;        // -noburn
    bool unlock_bypass = false;  // -unlock
    bool byte_write = false;     // -bytewrite
    bool byte_mode = false;      // -byte_mode
};

Settings& settings();

// Informational output: nothing is printed while quiet is set.
void log_printf(const char* fmt, ...) FWSUITE_PRINTF(1, 2);

// Switches the log channel quiet for its lifetime and restores the old setting.
class QuietScope {
public:
    explicit QuietScope(bool quiet = true) : saved_(settings().quiet) { settings().quiet = quiet; }
    ~QuietScope() { settings().quiet = saved_; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    bool saved_;
};

// fwburn's yes/no question: "y" is echoed under -yes; a no leaves its reason in err.
bool ask(const char* question, LastError& err);
