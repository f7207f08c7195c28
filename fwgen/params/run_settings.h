// Run-wide switches of the image creator that its parameter and image sides
// both read. The front end fills them for the run and hands them down.
#pragma once

#include <cstdint>

#include "devaccess/device_catalog.h"

// The device id of the switch: its numbers are shown in hexadecimal to Perl code.
constexpr uint32_t SWITCH_DEV_ID = devaccess::VT47396;

struct RunSettings {
    bool warnings = true;         // cleared by -nowarnings
    uint32_t dev_id = 0;          // device type of the run (-dev)
    bool failsafe = true;         // unless -nofs, and never on new-generation adapters
    bool par_debug = false;       // FWGEN_PAR_DEBUG
    bool cr_debug = false;        // FWGEN_CR_DEBUG
    bool crblocks_debug = false;  // FWGEN_CRBLOCKS_DEBUG
    bool parser_debug = false;    // FWGEN_PARSER_DEBUG
    bool perl_debug = false;      // FWGEN_PERL_DEBUG
    bool eeprom_debug = false;    // FWGEN_EEPROM_DEBUG
    bool exe_debug = false;       // FWGEN_EXE_DEBUG
};

// Reads the FWGEN_*_DEBUG switches of the environment into settings; a switch
// is on when its variable is set, whatever its value.
void read_debug_switches(RunSettings& settings);
