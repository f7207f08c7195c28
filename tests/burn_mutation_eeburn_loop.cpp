// eeburn_mutation_loop [RUNS [SEED]]: burns RUNS mutated switch images
// (default 2000) onto simulated switches that hold a good image, a third of
// them with the power cut at a random EEPROM write, and prints what became of
// each; exits 1 when a run reported success and left a copy the switch does
// not boot, a failsafe run left no bootable copy, or a run lost the board's GUID.
#include <cstdio>

#include "tests/burn_mutation.h"
#include "tests/burn_mutation_eeburn.h"
#include "tests/support/mutation_loop.h"

int main(int argc, char** argv) {
    SwitchMutationOptions options;
    if (!parse_loop_arguments(argc, argv, options.runs, options.seed)) return 2;
    const SwitchMutationCounts counts = run_switch_mutation_loop(options);
    fputs(format_switch_counts(counts).c_str(), stdout);
    return counts.runs == options.runs && counts.ok_without_valid_copy == 0 && counts.ok_with_bad_copy == 0 &&
                   counts.failsafe_lost == 0 && counts.fields_lost == 0
               ? 0
               : 1;
}
