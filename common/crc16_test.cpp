/*
 * Holds both forms of the CRC to the same fixed values, then compares them with each other on
 * random data. The last test covers the byte order of a range and the reuse of one object.
 */
#include "common/crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/be_words.h"

namespace {

uint16_t crc_of_words(std::initializer_list<uint32_t> words, bool bitwise) {
    Crc16 crc;
    for (uint32_t w : words) bitwise ? crc.add_bitwise(w) : crc.add(w);
    bitwise ? crc.finish_bitwise() : crc.finish();
    return crc.get();
}

TEST(Crc16, KnownValuesInBothForms) {
    for (bool bitwise : {true, false}) {
        SCOPED_TRACE(bitwise ? "bitwise" : "table");
        // With no words, only the preset passes through the 16 zero bits and the inversion.
        EXPECT_EQ(crc_of_words({}, bitwise), 0x0955);
        EXPECT_EQ(crc_of_words({0x00000000}, bitwise), 0x0009);
        EXPECT_EQ(crc_of_words({0x5A445A44}, bitwise), 0x37B3);
        EXPECT_EQ(crc_of_words({1, 2}, bitwise), 0x656B);
    }
}

TEST(Crc16, TableFormEqualsReferenceOnRandomData) {
    std::mt19937 rng(12345);
    // Covers each length from 0 to 8 words, then strides that grow by about an eighth.
    for (size_t words = 0; words < 300; words += 1 + words / 8) {
        std::vector<uint8_t> data(words * 4);
        for (auto& b : data) b = static_cast<uint8_t>(rng());
        ASSERT_EQ(Crc16::of_bytes(data.data(), data.size()), Crc16::of_bytes_bitwise(data.data(), data.size()))
            << words << " words";
    }
}

TEST(Crc16, ByteRangeIsReadAsBigEndianWordsAndResetRestarts) {
    uint8_t bytes[8];
    put_be32(bytes, 1);
    put_be32(bytes + 4, 2);
    EXPECT_EQ(Crc16::of_bytes(bytes, sizeof bytes), 0x656B);

    Crc16 crc;
    crc.add(0xDEADBEEF);
    crc.finish();
    // finish() leaves the inverted CRC in the register, so the next message needs the preset back.
    crc.reset();
    crc.add(0x5A445A44);
    crc.finish();
    EXPECT_EQ(crc.get(), 0x37B3);
}

}  // namespace
