// Burns mutated switch images onto simulated switches that hold a good image
// in both copies, in process on a virtual clock, some runs with the power cut
// at a random EEPROM page write, and checks after every run which copies the
// switch would boot. Each run starts from the same good EEPROMs; the
// mutations come from a seeded generator, so a run number and a seed
// reproduce a finding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SwitchMutationOptions {
    int runs = 2000;
    uint32_t seed = 1;
};

struct SwitchMutationCounts {
    int runs = 0;
    int power_cuts = 0;           // runs with a power cut armed that struck
    int exit_ok = 0;
    int refused = 0;              // exit 1 with the EEPROMs exactly as before
    int failed_written = 0;       // exit 1 after the EEPROMs were written
    int ok_without_valid_copy = 0;  // exit 0 and the switch boots from neither copy
    int ok_with_bad_copy = 0;       // exit 0 and a copy the burn wrote does not boot as the new image
    int failsafe_lost = 0;          // a failsafe run, whatever its end, left no valid copy
    int fields_lost = 0;            // exit 0 and the booting copy lost the board's GUIDs
    std::vector<std::string> findings;  // the first few runs that broke a promise
};

// Needs a writable temporary directory; sets VTCR_SIM_DIR for the process.
SwitchMutationCounts run_switch_mutation_loop(const SwitchMutationOptions& options);

std::string format_switch_counts(const SwitchMutationCounts& counts);
