// A short run of the remote burner's mutation loop: no mutated image may leave
// a device without a copy it boots, nor be reported burnt with an adapter's
// GUIDs lost.
#include <gtest/gtest.h>

#include "tests/netburn_mutation.h"

TEST(NetburnMutation, NoMutatedImageLeavesADeviceWithoutAValidCopy) {
    NetburnMutationOptions options;
    options.runs = 60;
    const NetburnMutationCounts counts = run_netburn_mutation_loop(options);
    EXPECT_EQ(counts.runs, options.runs) << format_netburn_counts(counts);
    EXPECT_EQ(counts.ok_invalid, 0) << format_netburn_counts(counts);
    EXPECT_EQ(counts.failed_invalid, 0) << format_netburn_counts(counts);
    EXPECT_EQ(counts.ok_foreign_guids, 0) << format_netburn_counts(counts);
    // The loop must reach both ends: burns that go through and images refused.
    EXPECT_GT(counts.exit_ok, 0) << format_netburn_counts(counts);
    EXPECT_GT(counts.refused, 0) << format_netburn_counts(counts);
}
