/*
 * Pins the contents of the register tables by their shape rather than by a full copy. Tables 1 to
 * 4 are checked through one parameterized test for size, ends, strict order, number of runs and
 * opening addresses. Table 5 has its own test because it is neither sorted nor free of repeats. A
 * last test goes through all five for word alignment and one forbidden address, and checks that
 * numbers just outside the range give an empty list.
 */
#include "regtools/dump_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Maximal runs of consecutive words in an address list.
size_t run_count(const std::vector<uint32_t>& addresses) {
    // The first address opens a run, and each later one that is not its predecessor plus 4 opens
    // another; an empty list has none.
    size_t runs = addresses.empty() ? 0 : 1;
    for (size_t i = 1; i < addresses.size(); ++i)
        if (addresses[i] != addresses[i - 1] + 4) ++runs;
    return runs;
}

struct SortedTable {
    int table;
    size_t entries;
    uint32_t first, last;
    size_t runs;
    std::vector<uint32_t> head;
};

void PrintTo(const SortedTable& t, std::ostream* os) { *os << "table " << t.table; }

class SortedTableTest : public ::testing::TestWithParam<SortedTable> {};

TEST_P(SortedTableTest, KeepsItsShape) {
    const SortedTable& expected = GetParam();
    const std::vector<uint32_t> table = dump_table(expected.table);
    ASSERT_EQ(table.size(), expected.entries);
    EXPECT_EQ(table.front(), expected.first);
    EXPECT_EQ(table.back(), expected.last);
    // The search stops at the first neighbour that is greater than or equal to its successor, so
    // reaching the end rules out duplicates as well as disorder.
    EXPECT_TRUE(std::adjacent_find(table.begin(), table.end(), std::greater_equal<>()) == table.end())
        << "not strictly ascending";
    EXPECT_EQ(run_count(table), expected.runs);
    EXPECT_EQ(std::vector<uint32_t>(table.begin(), table.begin() + static_cast<long>(expected.head.size())),
              expected.head);
}

// Both ends of a range are included: 0x10000 to 0x10034 gives 14 addresses.
std::vector<uint32_t> words(std::initializer_list<std::pair<uint32_t, uint32_t>> ranges) {
    std::vector<uint32_t> out;
    for (auto [first, last] : ranges)
        for (uint32_t a = first; a <= last; a += 4) out.push_back(a);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, SortedTableTest,
    ::testing::Values(
        SortedTable{1, 4647, 0x10000, 0xF8E90, 487, words({{0x10000, 0x10034}, {0x10050, 0x1005C}, {0x10070, 0x1007C}})},
        SortedTable{2, 6555, 0x10000, 0xF5F40, 566, words({{0x10000, 0x1003C}, {0x10050, 0x1005C}, {0x10070, 0x1007C}})},
        SortedTable{3, 4478, 0x10010, 0xF3ED4, 331, words({{0x10010, 0x10010}, {0x10020, 0x10028}, {0x10034, 0x10038}})},
        SortedTable{4, 1, 0xF0014, 0xF0014, 1, {0xF0014}}),
    [](const ::testing::TestParamInfo<SortedTable>& info) { return "Table" + std::to_string(info.param.table); });

TEST(DumpTables, SwitchTableIsUnsortedWithRepeatedAddresses) {
    const std::vector<uint32_t> table = dump_table(5);
    ASSERT_EQ(table.size(), 45002u);
    EXPECT_EQ(*std::min_element(table.begin(), table.end()), 0x10000u);
    EXPECT_EQ(*std::max_element(table.begin(), table.end()), 0x1187FCu);
    EXPECT_FALSE(std::is_sorted(table.begin(), table.end()));
    std::map<uint32_t, int> seen;
    for (uint32_t a : table) ++seen[a];
    // This counts distinct addresses that occur more than once, not the surplus reads.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto& e) { return e.second > 1; }), 6696);
    EXPECT_EQ(std::vector<uint32_t>(table.begin(), table.begin() + 9),
              words({{0x10000, 0x10000}, {0x10018, 0x10018}, {0x10070, 0x10088}}));
    EXPECT_TRUE(seen.count(0x60014)) << "the switch id word belongs in its dump";
}

TEST(DumpTables, EveryAddressIsAWordAndNoneTakesTheFlashSemaphore) {
    for (int table = 1; table <= 5; ++table) {
        for (uint32_t a : dump_table(table)) {
            ASSERT_EQ(a % 4, 0u) << "table " << table;
            // Reading this address has a side effect on the device, so a dump must leave it out.
            ASSERT_NE(a, 0xF03FCu) << "table " << table << " would take the flash semaphore by reading it";
        }
    }
    EXPECT_TRUE(dump_table(0).empty());
    EXPECT_TRUE(dump_table(6).empty());
}

}  // namespace
