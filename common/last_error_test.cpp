/*
 * Checks that LastError formats texts of any length, keeps outside texts verbatim and still gives
 * a reason when formatting fails.
 */
#include "common/last_error.h"

#include <gtest/gtest.h>

namespace {

TEST(LastError, FormatsAndGrowsBeyondTheFirstBuffer) {
    LastError e;
    EXPECT_FALSE(e.fail("Can't open %s: %d", "dev", 5));
    EXPECT_STREQ(e.err(), "Can't open dev: 5");

    // With the brackets this makes 5002 characters, so the buffer doubles three times, from 1024
    // to 8192.
    const std::string long_text(5000, 'x');
    e.fail("[%s]", long_text.c_str());
    EXPECT_EQ(e.err_text(), "[" + long_text + "]");
}

TEST(LastError, OutsideTextIsNeverAFormat) {
    LastError e;
    e.fail_text("100% %s %n");
    EXPECT_STREQ(e.err(), "100% %s %n");
}

}  // namespace

TEST(LastError, AFormatThatCannotBeMadeStillGivesAReason) {
    // A wide character the C locale cannot convert makes the formatting fail.
    LastError err;
    EXPECT_FALSE(err.fail("bad %ls", L"\u20ac"));
    // rfind() from position 0 tests for a prefix.
    EXPECT_EQ(err.err_text().rfind("message could not be formatted (", 0), 0u) << err.err();
    EXPECT_NE(err.err_text().find("): bad %ls"), std::string::npos) << err.err();
}
