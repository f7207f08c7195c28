#include "fwgen/params/run_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(RunSettings, DebugSwitchesCountByMerePresence) {
    const RunSettings saved = run_settings();
    setenv("FWGEN_PAR_DEBUG", "", 1);
    setenv("FWGEN_CR_DEBUG", "0", 1);
    unsetenv("FWGEN_CRBLOCKS_DEBUG");
    read_debug_switches();
    EXPECT_TRUE(run_settings().par_debug);
    EXPECT_TRUE(run_settings().cr_debug);
    EXPECT_FALSE(run_settings().crblocks_debug);
    unsetenv("FWGEN_PAR_DEBUG");
    unsetenv("FWGEN_CR_DEBUG");
    read_debug_switches();
    EXPECT_FALSE(run_settings().par_debug);
    EXPECT_FALSE(run_settings().cr_debug);
    run_settings() = saved;
}

}  // namespace
