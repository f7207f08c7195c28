/*
 * Draws two progress lines into a memory stream and compares the exact bytes: one line runs to its
 * total, the other is finished early.
 */
#include "eeburn/burn/burn_progress.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace eeburn;

TEST(BurnProgress, SpinsCountsPercentAndEndsOnceWithItsStatus) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buf, &size);
    BurnProgress p("Label", out);
    p.reset(300);
    p.update(100);
    p.update(150);
    p.update(50);
    p.update(10);  // past the end: the line is already finished
    BurnProgress early("Check", out);
    early.reset(0x20000);
    early.finish("Bad CRC");
    // fclose flushes the stream and settles buf and size for the comparison.
    fclose(out);
    EXPECT_EQ(std::string(buf, size),
              "\r\\ Label - %00\r| Label - %33\r/ Label - %83\r- Label -  OK \n"
              "\r\\ Check - %00\r- Check -  Bad CRC \n");
    free(buf);
}
