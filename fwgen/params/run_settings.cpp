/*
 * Fills the seven debug fields of a RunSettings from the environment, assigning each one either
 * way, so a stale true is cleared, while warnings, dev_id and failsafe stay untouched.
 */
#include "fwgen/params/run_settings.h"

#include <cstdlib>

namespace {
bool env_switch(const char* name) { return getenv(name) != nullptr; }
}  // namespace

void read_debug_switches(RunSettings& settings) {
    settings.par_debug = env_switch("FWGEN_PAR_DEBUG");
    settings.cr_debug = env_switch("FWGEN_CR_DEBUG");
    settings.crblocks_debug = env_switch("FWGEN_CRBLOCKS_DEBUG");
    settings.parser_debug = env_switch("FWGEN_PARSER_DEBUG");
    settings.perl_debug = env_switch("FWGEN_PERL_DEBUG");
    settings.eeprom_debug = env_switch("FWGEN_EEPROM_DEBUG");
    settings.exe_debug = env_switch("FWGEN_EXE_DEBUG");
}
