/*
 * Runs Eeprom against a simulated switch, the parameterised tests twice: through the switch's
 * gateway and through an I2C adapter. Data written through the device is compared with the
 * simulated EEPROM's own bytes, so a mistake made alike in read and write would still show. Tests
 * about waiting put a counting clock in place of the fixture's and have to put the fixture's back
 * before their own goes out of scope.
 */
#include "eeburn/device/eeprom.h"

#include <random>

#include "eeburn/device/eeburn_test_fixture.h"

using namespace eeburn;

namespace {

// Records the chunk lengths the device reports.
class ChunkLog : public TransferProgress {
public:
    void update(uint32_t n) override { chunks.push_back(n); }
    std::vector<uint32_t> chunks;
};

// Counts the times a wait gives up its time slice.
class YieldCount : public Clock {
public:
    // A sleep of zero counts as a yield and a longer one as a sleep, which keeps the two ways of
    // waiting apart.
    void sleep_us(uint64_t us) override { us == 0 ? ++yields : ++sleeps; }
    uint64_t now_us() override { return 0; }
    int yields = 0, sleeps = 0;
};

std::vector<uint8_t> random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

class EepromTest : public SwitchTest, public ::testing::WithParamInterface<bool> {
protected:
    bool i2c() const { return GetParam(); }
};

TEST_P(EepromTest, RoundTripsOnEepromsOfEachSize) {
    const std::vector<SwitchEeprom> parts = {{0x50, 0x2000}, {0x51, 0x4000}, {0x52, 0x8000}, {0x53, 0x10000}};
    make_switch("sw", parts, i2c());
    Eeprom e;
    ASSERT_TRUE(e.open("/dev/vdt/sw")) << e.err();
    // Kind 1 moves bytes through the gateway registers and kind 2 by block transfers, so this
    // confirms that the parameter really chose the path under test.
    EXPECT_EQ(e.handle()->kind, i2c() ? 2 : 1);
    unsigned seed = 1;
    for (const SwitchEeprom& p : parts) {
        // From an odd offset to the very end: partial first and last pages.
        const std::vector<uint8_t> data = random_bytes(p.size - 3, seed++);
        ASSERT_TRUE(e.write(uint8_t(p.i2c_address), 3, data)) << e.err();
        std::vector<uint8_t> back = {0xEE};
        ASSERT_TRUE(e.read(uint8_t(p.i2c_address), 3, uint32_t(data.size()), back)) << e.err();
        EXPECT_EQ(back[0], 0xEE);  // read appends
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin() + 1)) << std::hex << p.i2c_address;
        const std::vector<uint8_t> bits = eeprom_bits("sw", uint8_t(p.i2c_address));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), bits.begin() + 3));
        // Offset 2 lies just before the write and still reads as erased: a partial first page must
        // not touch its neighbours.
        EXPECT_EQ(bits[2], 0xFF);
    }
    // Linear access runs across the EEPROM boundary through a convertor.
    swimage::AddressConvertor c;
    // An entry holds the I2C address in its top byte and the size below it: 0x50002000 is 0x2000
    // bytes at 0x50. With 0x4000 more at 0x51 the table covers 0x6000 bytes, and the zero entries
    // add nothing.
    const uint32_t table[8] = {0x50002000, 0x51004000};
    c.init(table);
    e.setConvertor(&c);
    const std::vector<uint8_t> across = random_bytes(0x40, 9);
    // EEPROM 0x50 ends at 0x2000, so 0x20 bytes land at its end and the other 0x20 at the start of
    // 0x51, the last one at offset 0x1F.
    ASSERT_TRUE(e.writeLinear(0x1FE0, across)) << e.err();
    std::vector<uint8_t> back;
    ASSERT_TRUE(e.readLinear(0x1FE0, 0x40, back)) << e.err();
    EXPECT_EQ(back, across);
    EXPECT_EQ(eeprom_bits("sw", 0x51)[0x1F], across[0x3F]);
    // 0x5FF0 + 0x20 is 0x6010, which is 0x10 past the table's end, so the range is refused
    // although its start is valid.
    EXPECT_FALSE(e.readLinear(0x5FF0, 0x20, back));
    EXPECT_STREQ(e.err(), "No address/range conversion to eeprom address/size = 5ff0/20 . Total eproms size: 6000");
}

TEST_P(EepromTest, WritesNeverCrossAPageAndReadsGoIn64ByteChunks) {
    make_switch("sw", {{0x50, 0x8000}}, i2c());
    Eeprom e;
    ASSERT_TRUE(e.open("sw"));
    ChunkLog log;
    e.setProgress(&log);
    const std::vector<uint8_t> data = random_bytes(40, 3);
    ASSERT_TRUE(e.write(0x50, 0x1C, data));
    // From 0x1C, 4 bytes reach the page boundary at 0x20, 32 fill the page up to 0x40, and the
    // last 4 of the 40 start the next page.
    EXPECT_EQ(log.chunks, (std::vector<uint32_t>{4, 32, 4}));
    const std::vector<uint8_t> bits = eeprom_bits("sw", 0x50);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bits.begin() + 0x1C));
    EXPECT_EQ(device("sw")->state().counters.program_ops, 3u);
    log.chunks.clear();
    std::vector<uint8_t> back;
    ASSERT_TRUE(e.read(0x50, 0, 100, back));
    EXPECT_EQ(log.chunks, (std::vector<uint32_t>{64, 36}));
}

TEST_P(EepromTest, Fx3RegisterNamesThePrimaryAndSecondaryEeprom) {
    // The primary address is in bits 8 to 15 of the register value, here 0x0A. No EEPROM needs to
    // answer there, since only the addresses are read.
    make_switch("sw", {{0x50, 0x8000}}, i2c(), 0x04030A00);
    Eeprom e;
    EXPECT_FALSE(e.InitImageAddressesFromFx3(0x6C));
    EXPECT_STREQ(e.err(), "Internal error: InitImageAddressesFromFx3 before open()");
    ASSERT_TRUE(e.open("sw"));
    ASSERT_TRUE(e.InitImageAddressesFromFx3(0x6C)) << e.err();
    EXPECT_EQ(e.primaryAddress(), 0x0A);
    EXPECT_EQ(e.secondaryAddress(), 0x57);
    if (i2c()) {
        // Nothing answers at another FX3 address on an adapter's bus.
        EXPECT_FALSE(e.InitImageAddressesFromFx3(0x6D));
        EXPECT_STREQ(e.err(), "FX3 device access failed");
    }
}

TEST_P(EepromTest, AnAbsentEepromFailsAtOnce) {
    make_switch("sw", {{0x50, 0x8000}}, i2c());
    Eeprom e;
    ASSERT_TRUE(e.open("sw"));
    YieldCount clock;
    set_clock(&clock);
    std::vector<uint8_t> out;
    EXPECT_FALSE(e.read(0x57, 0x10, 4, out));
    const std::string read_error = e.err_text();
    EXPECT_FALSE(e.write(0x57, 0x10, {1, 2, 3, 4}));
    const std::string write_error = e.err_text();
    // The fixture's clock goes back before the checks, because the counting one dies with this
    // function.
    set_clock(&clock_);
    // No yield at all is what "at once" means here: a missing EEPROM must not be polled or retried
    // like a busy gateway.
    EXPECT_EQ(clock.yields, 0);
    if (i2c()) {
        EXPECT_EQ(read_error, "Read error: I2C slave:0x57, ADDR:0x10 - I2C: received NACK from slave\n");
        EXPECT_EQ(write_error, "Write error: I2C slave:0x57, ADDR:0x10 - I2C: received NACK from slave\n");
    } else {
        EXPECT_EQ(read_error, "EPROM invalid status (status is 0x1 instead of 0x7)");
        // The gateway's message names neither direction nor address, so read and write fail with
        // the same text.
        EXPECT_EQ(write_error, read_error);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, EepromTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "I2cAdapter" : "Gateway"; });

class GatewayTest : public SwitchTest {};

TEST_F(GatewayTest, AStuckCommandIsRetriedAHundredTimes) {
    make_switch("sw", {{0x50, 0x8000}});
    device("sw")->set_gateway_stuck(true);
    Eeprom e;
    ASSERT_TRUE(e.open("sw"));
    YieldCount clock;
    set_clock(&clock);
    std::vector<uint8_t> out;
    EXPECT_FALSE(e.read(0x50, 0, 4, out));
    set_clock(&clock_);
    // The outer text gives the number of attempts and the inner one the reason, with the command
    // value still pending.
    EXPECT_STREQ(e.err(), "Pci read failed 100 times: EPROM command timeout (command is 0x2 instead of 0)");
    // Each attempt: the address phase and the stop each poll 5102 times, the last 100 after a yield.
    EXPECT_EQ(clock.yields, 100 * 2 * 100);

    // The count would otherwise carry on from the read.
    clock.yields = 0;
    set_clock(&clock);
    EXPECT_FALSE(e.write(0x50, 0, {1, 2, 3, 4}));
    set_clock(&clock_);
    EXPECT_STREQ(e.err(), "Pci readwrite failed 100 times: EPROM command timeout (command is 0x2 instead of 0)");
    // 20000 yields again: 100 attempts, two polls each, 100 yields per poll.
    EXPECT_EQ(clock.yields, 100 * 2 * 100);

    // Once the gateway comes back, the next transaction goes through.
    device("sw")->set_gateway_stuck(false);
    ASSERT_TRUE(e.write(0x50, 0, {1, 2, 3, 4})) << e.err();
    EXPECT_EQ(eeprom_bits("sw", 0x50)[3], 4);
}

TEST_F(GatewayTest, UnitLengthsOutsideOneToFourAreRefused) {
    make_switch("sw", {{0x50, 0x8000}});
    Eeprom e;
    ASSERT_TRUE(e.open("sw"));
    // Larger than the longest length asked for, so even a call that wrongly went ahead with 5
    // would stay inside the buffer.
    uint8_t bytes[8] = {};
    for (int length : {0, 5}) {
        EXPECT_FALSE(e.eprom_w_trans(length, bytes));
        EXPECT_EQ(e.err_text(), "Invalid EEPROM unit length: " + std::to_string(length));
        EXPECT_FALSE(e.eprom_r_trans(length, bytes));
        EXPECT_EQ(e.err_text(), "Invalid EEPROM unit length: " + std::to_string(length));
    }
}

TEST(EepromOpen, MissingDevicesAndTheWriteDelay) {
    Eeprom e;
    EXPECT_FALSE(e.open("/dev/vdt/no-such-switch"));
    EXPECT_STREQ(e.err(), "No such file or directory");
    // A full 32-byte page needs no delay, and the first millisecond appears between 96 and 97
    // bytes.
    EXPECT_EQ(eeprom_write_delay_ms(32), 0u);
    EXPECT_EQ(eeprom_write_delay_ms(96), 0u);
    EXPECT_EQ(eeprom_write_delay_ms(97), 1u);
}

}  // namespace
