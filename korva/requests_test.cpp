/*
 * Checks that request names, request texts and wire numbers have the exact form the protocol
 * needs. Names make the round trip from request_name through parse_request_name for each operation
 * and kind; the built texts are compared with literals, so a changed blank or digit count shows
 * up.
 */
#include "korva/requests.h"

#include <gtest/gtest.h>

#include "korva/wire_numbers.h"

namespace korva {
namespace {

// Both ends name requests from one table: every name the client builds is
// read back as the operation and kind it came from, and no other word is.
TEST(Requests, NamesReadBackAsTheirOperationAndKind) {
    for (int op = 0; op < OP_COUNT; ++op)
        for (const char* kind : {KIND_FLASH, KIND_I2C}) {
            const std::string name = request_name(op, kind);
            // No operation has the number -1, so a parse that returns true without setting op is
            // noticed.
            int got = -1;
            std::string got_kind;
            ASSERT_TRUE(parse_request_name(name, got, got_kind)) << name;
            EXPECT_EQ(got, op) << name;
            EXPECT_EQ(got_kind, op_info(op).kinded ? kind : "") << name;
        }
    int op;
    std::string kind;
    // Near misses: a kind left out, a kind where none belongs, two kinds, no "Multi", the wrong
    // prefix. "vsMultiMaxGet" is a real request but no device operation.
    for (const char* word : {"vsReadMulti", "vsFlashGetVsdMulti", "vsFlashI2cReadMulti", "vsFlashRead", "crFlashBSNGet",
                             "vsBSNGetMulti", "vsMultiMaxGet", ""})
        EXPECT_FALSE(parse_request_name(word, op, kind)) << word;
    EXPECT_EQ(request_head(OP_READ, KIND_FLASH, {0x0002c9000100d050, 0x0002c9000100d051}) +
                  address_text(OP_READ, 0, 64, 0x1000),
              "vsFlashReadMulti 2 0x0002c9000100d050 0x0002c9000100d051 0x0 64 0x1000 ");
    EXPECT_EQ(request_head(OP_BSN_GET, KIND_FLASH, {0x10}), "crBSNGet 0x0000000000000010 ");
    EXPECT_EQ(address_text(OP_ERASE_SECTOR, 0x50, 0, 0x10000), "0x50 0x10000 ");
}

TEST(WireNumbers, GuidsAndWords) {
    // Both parsers get the same texts. "1f" is no word because a word needs its prefix;
    // 0x100000000 takes 33 bits, too many for a word but not for a GUID.
    const struct {
        const char* text;
        bool guid, word;
        uint64_t value;
    } cases[] = {
        {"0x0002c9000100d050", true, false, 0x0002c9000100d050},
        {"0X1f", true, true, 0x1f},
        {"0x1f", true, true, 0x1f},
        {"1f", true, false, 0x1f},
        {"0xffffffff", true, true, 0xffffffff},
        {"0x100000000", true, false, 0x100000000},
        {"0xffffffffffffffff", true, false, UINT64_MAX},
        {"0x10000000000000000", false, false, 0},
        {"", false, false, 0},
        {"0x", false, false, 0},
        {"-1", false, false, 0},
        {"+1", false, false, 0},
        {" 1", false, false, 0},
        {"0x-1", false, false, 0},
        {"0x1 ", false, false, 0},
        {"1g", false, false, 0},
    };
    for (const auto& c : cases) {
        uint64_t guid = 0;
        uint32_t word = 0;
        EXPECT_EQ(parse_guid(c.text, guid), c.guid) << c.text;
        EXPECT_EQ(parse_word(c.text, word), c.word) << c.text;
        if (c.guid) {
            EXPECT_EQ(guid, c.value) << c.text;
        }
        if (c.word) {
            EXPECT_EQ(word, c.value) << c.text;
        }
    }
    // GUIDs are padded to 16 digits, words are not.
    EXPECT_EQ(guid_text(0x10), "0x0000000000000010");
    EXPECT_EQ(word_text(0xA0), "0xa0");
}

}  // namespace
}  // namespace korva
