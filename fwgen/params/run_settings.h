// Run-wide switches of the image creator that its parameter and image sides
// both read, and the one output channel of their messages and traces.
#pragma once

#include <cstdint>

#include "common/last_error.h"

// The device id of the switch: its numbers are shown in hexadecimal to Perl code.
constexpr uint32_t SWITCH_DEV_ID = 47396;

struct RunSettings {
    bool warnings = true;         // cleared by -nowarnings
    uint32_t dev_id = 0;          // device type of the run (-dev)
    bool par_debug = false;       // FWGEN_PAR_DEBUG
    bool cr_debug = false;        // FWGEN_CR_DEBUG
    bool crblocks_debug = false;  // FWGEN_CRBLOCKS_DEBUG
    bool failsafe = true;         // unless -nofs, and never on new-generation adapters
};

RunSettings& run_settings();

// True when the environment variable is set, whatever its value.
bool env_switch(const char* name);

// Reads FWGEN_PAR_DEBUG, FWGEN_CR_DEBUG and FWGEN_CRBLOCKS_DEBUG into run_settings().
void read_debug_switches();

// Every warning and trace of the image creator goes through fwgen_printf to
// standard output. The embedded interpreter buffers its own output, so while it
// runs it installs a sink that writes through that buffer and keeps the order.
using OutputSink = void (*)(const char* text);
// Installs a sink (nullptr restores plain standard output); returns the previous one.
OutputSink set_output_sink(OutputSink sink);
void fwgen_printf(const char* fmt, ...) FWSUITE_PRINTF(1, 2);
