#include "regtools/vdtdump.h"

#include <gtest/gtest.h>

namespace {

TEST(ChooseDumpTable, AdapterIdsFirstThenTheSwitchId) {
    struct Case {
        uint32_t hca, sw;
        int table;
    };
    const Case cases[] = {
        {24204, 0, 3},          {25204, 47396, 3},   // an adapter id wins over the switch id
        {25208, 0, 2},          {23108, 0, 1},       {400, 0, 4},
        {0xABCD5A44, 0, 1},                          // only the low 16 bits name the device
        {0xFFFFFFFF, 47396, 5}, {0, 0x1234B924, 5},
        {25218, 0, 0},          {0, 43132, 0},       {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_dump_table(c.hca, c.sw), c.table) << c.hca << " " << c.sw;
}

}  // namespace
