// burn_mutation_loop [RUNS [SEED]]: burns RUNS mutated images (default 2000)
// onto a simulated adapter that holds a good image and prints what became of
// each; exits 1 when a run reported success and left a flash that does not
// verify, or any run left the flash without the board's GUIDs.
#include <cstdio>

#include "tests/burn_mutation.h"
#include "tests/support/mutation_loop.h"

int main(int argc, char** argv) {
    MutationLoopOptions options;
    if (!parse_loop_arguments(argc, argv, options.runs, options.seed)) return 2;
    const MutationCounts counts = run_mutation_loop(options);
    fputs(format_counts(counts).c_str(), stdout);
    return counts.runs == options.runs && counts.ok_unbootable == 0 && counts.guids_lost == 0 &&
                   counts.semaphore_held == 0
               ? 0
               : 1;
}
