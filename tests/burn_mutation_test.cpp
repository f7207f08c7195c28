// A short run of the mutation loop: no mutated image may be burnt with success
// onto a flash that then does not verify, nor leave the board without its GUIDs.
#include <gtest/gtest.h>

#include "tests/burn_mutation.h"
#include "tests/burn_mutation_eeburn.h"

TEST(BurnMutation, NoMutatedImageLeavesAnUnbootableFlashOrLosesTheGuids) {
    MutationLoopOptions options;
    options.runs = 150;
    // Its first runs hold both kinds of fault the loop looks for, as the burner had them.
    options.seed = 4;
    const MutationCounts counts = run_mutation_loop(options);
    EXPECT_EQ(counts.runs, options.runs) << format_counts(counts);
    EXPECT_EQ(counts.ok_unbootable, 0) << format_counts(counts);
    EXPECT_EQ(counts.guids_lost, 0) << format_counts(counts);
    EXPECT_EQ(counts.semaphore_held, 0) << format_counts(counts);
    // The loop must reach both ends: burns that go through and images refused.
    EXPECT_GT(counts.exit_ok, 0) << format_counts(counts);
    EXPECT_GT(counts.refused, 0) << format_counts(counts);
}

// The same promise for switches: no mutated image burnt with success leaves a
// copy the switch does not boot, and no failsafe run, cut or not, leaves none.
TEST(BurnMutation, NoMutatedSwitchImageLeavesASwitchWithoutABootableCopy) {
    SwitchMutationOptions options;
    options.runs = 150;
    options.seed = 1;
    const SwitchMutationCounts counts = run_switch_mutation_loop(options);
    EXPECT_EQ(counts.runs, options.runs) << format_switch_counts(counts);
    EXPECT_EQ(counts.ok_without_valid_copy, 0) << format_switch_counts(counts);
    EXPECT_EQ(counts.ok_with_bad_copy, 0) << format_switch_counts(counts);
    EXPECT_EQ(counts.failsafe_lost, 0) << format_switch_counts(counts);
    EXPECT_EQ(counts.fields_lost, 0) << format_switch_counts(counts);
    EXPECT_GT(counts.exit_ok, 0) << format_switch_counts(counts);
    EXPECT_GT(counts.refused, 0) << format_switch_counts(counts);
    EXPECT_GT(counts.power_cuts, 0) << format_switch_counts(counts);
}
