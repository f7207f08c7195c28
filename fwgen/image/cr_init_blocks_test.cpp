/*
 * Checks how bit fields turn into the four write lists and what the debug switches print. The
 * parameterised cases feed fields through add_field, call build once and compare each list whole,
 * so an entry that lands in the wrong list fails too. The trace test compares the complete printed
 * text, which also pins the order: field lines while adding, then merged words, then blocks.
 */
#include "fwgen/image/cr_init_blocks.h"

#include <gtest/gtest.h>

#include "common/message_sink.h"
#include "fwgen/params/param.h"
#include "fwgen/params/param_group.h"
#include "fwgen/params/run_settings.h"

namespace {

// A parameter with its group, as fields name their owners in messages.
struct Owner {
    ParamGroup group;
    Param param;
    // param points at the group inside the same object, so a copied Owner would still refer to the
    // original's group.
    Owner(const char* group_name, const char* name) {
        group.name = group_name;
        param.group = &group;
        param.name = name;
    }
};

// The test forms the bit address as byte_address * 8 + bit: 0x110 and bit 4 give 0x884.
struct Field {
    uint32_t byte_address;
    uint32_t bit;
    uint32_t width;
    uint32_t value;
};

struct BlocksCase {
    const char* name;
    bool rmw_all;
    std::vector<Field> fields;
    std::vector<uint32_t> iwi, hbi, nbi, rmw;
    // googletest finds this friend by argument-dependent lookup and prints the case name instead
    // of the contents.
    friend void PrintTo(const BlocksCase& c, std::ostream* os) { *os << c.name; }
};

// Moves on 4 bytes per value: from 0x100, {1, 2, 3} gives 32-bit fields at 0x100, 0x104 and 0x108.
std::vector<Field> full_words(uint32_t from, std::vector<uint32_t> values) {
    std::vector<Field> out;
    for (uint32_t v : values) {
        out.push_back({from, 0, 32, v});
        from += 4;
    }
    return out;
}

// The order of the parts does not affect the lists as long as bit addresses differ, since the
// fields are kept sorted by address.
std::vector<Field> join(std::vector<std::vector<Field>> parts) {
    std::vector<Field> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Blocks : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(Blocks, CompressWordsIntoTheFourLists) {
    const BlocksCase& c = GetParam();
    const Owner owner("G", "p");
    const RunSettings settings;
    MessageSink out;
    CrInitBlocks blocks(settings, out);
    for (const Field& f : c.fields) blocks.add_field(owner.param, f.byte_address * 8 + f.bit, f.width, f.value);
    EXPECT_TRUE(blocks.build(c.rmw_all));
    EXPECT_EQ(blocks.iwi, c.iwi);
    EXPECT_EQ(blocks.hbi, c.hbi);
    EXPECT_EQ(blocks.nbi, c.nbi);
    EXPECT_EQ(blocks.rmw, c.rmw);
}

// The mask of a fully covered word, which shows up in rmw only when rmw_all is set.
const uint32_t F = 0xFFFFFFFF;

// The run threshold is four words: three stay in iwi, while four 9s make {0x100, 4, 9}. In the
// half-filled case 0xAB at bit 4 becomes 0xAB0 with mask 0xFF0, and the two words after it form a
// run short enough for iwi. In the merging case 0xF and 1 << 28 give 0x1000000F, and the 24 zero
// bits between them complete the mask, so rmw stays empty. The names become test names, so they
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Blocks,
    ::testing::Values(
        BlocksCase{"ThreeFullWordsAreSingleWrites", false, full_words(0x100, {1, 2, 3}),
                   {0x100, 1, 0x104, 2, 0x108, 3}, {}, {}, {}},
        BlocksCase{"FiveEqualWordsAreOneHomogeneousBlock", false, full_words(0x100, {7, 7, 7, 7, 7}), {},
                   {0x100, 5, 7}, {}, {}},
        BlocksCase{"FiveDifferentWordsAreOneBlockOfData", false, full_words(0x100, {1, 2, 3, 4, 5}), {}, {},
                   {0x100, 5, 1, 2, 3, 4, 5}, {}},
        BlocksCase{"AHalfFilledWordBreaksTheRun", false,
                   join({full_words(0x100, {9, 9, 9, 9}), {{0x110, 4, 8, 0xAB}}, full_words(0x114, {1, 2})}), {0x114, 1, 0x118, 2},
                   {0x100, 4, 9}, {}, {0x110, 0xAB0, 0xFF0}},
        BlocksCase{"AGapBreaksTheRun", false, join({full_words(0x100, {5, 5, 5, 5}), full_words(0x200, {5})}),
                   {0x200, 5}, {0x100, 4, 5}, {}, {}},
        BlocksCase{"FieldsOfOneWordMergeIntoOneMask", false,
                   {{0x40, 0, 4, 0xF}, {0x40, 28, 4, 0x1}, {0x40, 4, 24, 0}}, {0x40, 0x1000000F}, {}, {}, {}},
        BlocksCase{"AdapterImagesMakeEveryWordReadModifyWrite", true,
                   join({full_words(0x100, {7, 7, 7, 7, 7}), {{0x120, 0, 1, 1}}}), {}, {}, {},
                   {0x100, 7, F, 0x104, 7, F, 0x108, 7, F, 0x10C, 7, F, 0x110, 7, F, 0x120, 1, 1}},
        BlocksCase{"AFieldReachingBit31MasksEveryBitFromItsStart", false, {{0x10, 16, 16, 0xBEEF}}, {}, {}, {},
                   {0x10, 0xBEEF0000, 0xFFFF0000}}),
    [](const auto& info) { return std::string(info.param.name); });


TEST(BlocksTrace, DebugSwitchesPrintFieldsWordsAndBlocks) {
    RunSettings settings;
    settings.par_debug = settings.cr_debug = settings.crblocks_debug = true;
    std::string printed;
    // The sink's callback holds printed by reference, so printed is declared first and outlives
    // the sink.
    MessageSink out([&printed](const char* text) { printed += text; });

    const Owner owner("FW", "p");
    CrInitBlocks blocks(settings, out);
    // Covers bits 4 to 7 only, so 0xA becomes 0xa0 with mask 0xf0 and goes to the
    // read-modify-write list.
    blocks.add_field(owner.param, 0x10 * 8 + 4, 4, 0xA);
    // Six adjacent full words: 1, 1, 1, 1, 0x30 and 0x34. The unequal tail makes the whole run one
    // block of data; the four equal words are not split off.
    for (uint32_t a = 0x20; a < 0x38; a += 4) blocks.add_field(owner.param, a * 8, 32, a < 0x30 ? 1 : a);
    blocks.build(false);

    EXPECT_EQ(printed,
              "Par:     FW.p                                  ; CrSpace 0x000010.04 /size:04/ <= 0x       a. boot2=0\n"
              "Par:     FW.p                                  ; CrSpace 0x000020.00 /size:32/ <= 0x       1. boot2=0\n"
              "Par:     FW.p                                  ; CrSpace 0x000024.00 /size:32/ <= 0x       1. boot2=0\n"
              "Par:     FW.p                                  ; CrSpace 0x000028.00 /size:32/ <= 0x       1. boot2=0\n"
              "Par:     FW.p                                  ; CrSpace 0x00002c.00 /size:32/ <= 0x       1. boot2=0\n"
              "Par:     FW.p                                  ; CrSpace 0x000030.00 /size:32/ <= 0x      30. boot2=0\n"
              "Par:     FW.p                                  ; CrSpace 0x000034.00 /size:32/ <= 0x      34. boot2=0\n"
              "CR-SPACE initialization:\n"
              "CRSPACE[0x00000010] = 0xa0 (mask 0xf0)\n"
              "CRSPACE[0x00000020] = 0x1 (mask 0xffffffff)\n"
              "CRSPACE[0x00000024] = 0x1 (mask 0xffffffff)\n"
              "CRSPACE[0x00000028] = 0x1 (mask 0xffffffff)\n"
              "CRSPACE[0x0000002c] = 0x1 (mask 0xffffffff)\n"
              "CRSPACE[0x00000030] = 0x30 (mask 0xffffffff)\n"
              "CRSPACE[0x00000034] = 0x34 (mask 0xffffffff)\n"
              "\n"
              "CR-SPACE blocks:\n"
              "----------------\n\n"
              "Individual words initialization - EMPTY\n"
              "\n"
              "Homogeneous block initialization - EMPTY\n"
              "\n"
              "Non homogeneous block initialization - \n"
              "    0x00000020 <= 6 dwords of data\n"
              "              0x00000001\n"
              "              0x00000001\n"
              "              0x00000001\n"
              "              0x00000001\n"
              "              0x00000030\n"
              "              0x00000034\n"
              "\n"
              "Read-modify-write block initialization - 1 dwords:\n"
              "    0x00000010 <= 0x000000a0; mask:0x000000f0\n"
              "\n");
}

}  // namespace
