// burn_mutation_loop [RUNS [SEED]]: burns RUNS mutated images (default 2000)
// onto a simulated adapter that holds a good image and prints what became of
// each; exits 1 when a run reported success and left a flash that does not
// verify, or any run left the flash without the board's GUIDs.
#include <cstdio>

#include "common/numbers.h"
#include "tests/burn_mutation.h"

int main(int argc, char** argv) {
    MutationLoopOptions options;
    uint32_t runs = uint32_t(options.runs);
    if (argc > 3 || (argc > 1 && (!*argv[1] || !parse_u32(argv[1], runs) || runs > 10000000)) ||
        (argc > 2 && (!*argv[2] || !parse_u32(argv[2], options.seed)))) {
        fprintf(stderr, "usage: %s [RUNS [SEED]]\n", argv[0]);
        return 2;
    }
    options.runs = int(runs);
    const MutationCounts counts = run_mutation_loop(options);
    fputs(format_counts(counts).c_str(), stdout);
    return counts.runs == options.runs && counts.ok_unbootable == 0 && counts.guids_lost == 0 &&
                   counts.semaphore_held == 0
               ? 0
               : 1;
}
