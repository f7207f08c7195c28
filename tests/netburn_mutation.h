// Burns mutated text images through the fabric simulator into two adapters
// or two switches that hold a good image, with the remote burner in process
// and the server on a thread of the same process, and checks after every run
// that each device still has a copy it can boot. Each run starts from the same
// good devices; the mutations come from a seeded generator, so a run number
// and a seed reproduce a finding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NetburnMutationOptions {
    int runs = 300;
    uint32_t seed = 1;
};

struct NetburnMutationCounts {
    int runs = 0;
    int exit_ok = 0;
    int refused = 0;         // exit 1 with every device exactly as before
    int failed_written = 0;  // exit 1 after some device was written
    int devices_invalid = 0; // devices left without a copy that verifies, over all runs
    int ok_invalid = 0;      // runs that exit 0 and leave a device without a valid copy
    int failed_invalid = 0;  // runs that exit 1 and leave a device without a valid copy
    int ok_foreign_guids = 0;  // runs that exit 0 and leave an adapter without its own GUIDs
    std::vector<std::string> findings;  // the first few runs that broke a promise
};

// Needs the built vtsim and a writable temporary directory; sets VTCR_SIM_DIR
// for the process.
NetburnMutationCounts run_netburn_mutation_loop(const NetburnMutationOptions& options);

std::string format_netburn_counts(const NetburnMutationCounts& counts);
