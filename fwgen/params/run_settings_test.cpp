/*
 * Drives read_debug_switches through a table that pairs each variable with its field, setting one
 * variable at a time and checking all seven fields.
 */
#include "fwgen/params/run_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(RunSettings, DebugSwitchesCountByMerePresence) {
    struct Switch {
        const char* name;
        bool RunSettings::*field;
    } switches[] = {
        {"FWGEN_PAR_DEBUG", &RunSettings::par_debug},
        {"FWGEN_CR_DEBUG", &RunSettings::cr_debug},
        {"FWGEN_CRBLOCKS_DEBUG", &RunSettings::crblocks_debug},
        {"FWGEN_PARSER_DEBUG", &RunSettings::parser_debug},
        {"FWGEN_PERL_DEBUG", &RunSettings::perl_debug},
        {"FWGEN_EEPROM_DEBUG", &RunSettings::eeprom_debug},
        {"FWGEN_EXE_DEBUG", &RunSettings::exe_debug},
    };
    // Variables inherited from the calling shell would turn on fields that the rounds below expect
    // to be off.
    for (const Switch& s : switches) unsetenv(s.name);
    for (const Switch& on : switches) {
        for (const char* value : {"", "0"}) {
            SCOPED_TRACE(std::string(on.name) + "=\"" + value + "\"");
            setenv(on.name, value, 1);
            RunSettings settings;
            read_debug_switches(settings);
            unsetenv(on.name);
            // The address test is true just for the entry whose variable was set, so two variables
            // crossed over would fail here.
            for (const Switch& s : switches) EXPECT_EQ(settings.*s.field, &s == &on) << s.name;
        }
    }
    // A switch that is gone is off again, whatever the settings held.
    RunSettings settings;
    for (const Switch& s : switches) settings.*s.field = true;
    read_debug_switches(settings);
    for (const Switch& s : switches) EXPECT_FALSE(settings.*s.field) << s.name;
}

}  // namespace
