// netburn_mutation_loop [RUNS [SEED]]: burns RUNS mutated text images (default
// 300), alternately into two adapters and two switches, through the fabric
// simulator and prints what became of them; exits 1 when a run left a device
// without a copy it can boot, or reported success and left an adapter without
// its own GUIDs.
#include <cstdio>

#include "tests/netburn_mutation.h"
#include "tests/support/mutation_loop.h"

int main(int argc, char** argv) {
    NetburnMutationOptions options;
    if (!parse_loop_arguments(argc, argv, options.runs, options.seed)) return 2;
    const NetburnMutationCounts counts = run_netburn_mutation_loop(options);
    fputs(format_netburn_counts(counts).c_str(), stdout);
    return counts.runs == options.runs && counts.ok_invalid == 0 && counts.failed_invalid == 0 &&
                   counts.ok_foreign_guids == 0
               ? 0
               : 1;
}
