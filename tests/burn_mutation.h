// Burns mutated images onto a simulated adapter that holds a good image, in
// process on a virtual clock, and checks after every run that the flash still
// verifies and still carries the board's GUIDs. Each run starts from the same
// good flash; the mutations come from a seeded generator, so a run number and
// a seed reproduce a finding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MutationLoopOptions {
    int runs = 2000;
    uint32_t seed = 1;
};

struct MutationCounts {
    int runs = 0;
    int exit_ok = 0;
    int refused = 0;          // exit 1 with the flash exactly as before
    int failed_written = 0;   // exit 1 after the flash was written
    int flash_verifies = 0;   // the flash verifies after the run
    int guids_kept = 0;       // the flash still holds the board's GUIDs
    int ok_unbootable = 0;    // exit 0 and a flash that does not verify
    int guids_lost = 0;       // any exit, and the board's GUIDs are gone
    int semaphore_held = 0;   // the run left the flash semaphore taken
    std::vector<std::string> findings;  // the first few runs that broke a promise
};

// Needs a writable temporary directory; sets VTCR_SIM_DIR for the process.
MutationCounts run_mutation_loop(const MutationLoopOptions& options);

std::string format_counts(const MutationCounts& counts);

