/*
 * Checks the I2C backend against a fake bus that records what it is handed, so that each test can
 * compare the exact messages or SMBus transfers with the bytes expected on the wire. A Bench holds
 * the recording vectors and a backend built over a RecordingBus that writes into them; a test
 * calls the backend and then looks in the vectors. The tests cover combined transactions, the
 * SMBus fallback, requests refused before the bus is reached, and the translation of kernel
 * errors.
 */
#include "vtcr/i2c_backend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "devaccess/vtcr.h"

namespace {

using vtcr::I2cMessage;
using vtcr::SmbusShape;
using vtcr::SmbusTransfer;

// Records what the backend asks of the adapter and answers reads with 0xA0, 0xA1, ...
class RecordingBus : public vtcr::I2cBus {
public:
    // The records are references to the test's own vectors because the backend takes ownership of
    // the bus: the test can read them without keeping a pointer to it.
    RecordingBus(vtcr::I2cFunctions functions, std::vector<I2cMessage>& messages, std::vector<SmbusTransfer>& smbus,
                 int fail_with)
        : functions_(functions), messages_(messages), smbus_(smbus), fail_with_(fail_with) {}
    vtcr::I2cFunctions functions() const override { return functions_; }
    int transfer(std::vector<I2cMessage>& messages) override {
        // Reads are answered before the messages are recorded, so an expected read message has to
        // list 0xA0, 0xA1, ... as its bytes.
        for (I2cMessage& m : messages)
            if (m.read) answer(m.bytes);
        // Replaces the previous record, so messages shows the last transaction alone; smbus()
        // appends instead, which lets a test count the transfers.
        messages_ = messages;
        return fail_with_;
    }
    int smbus(SmbusTransfer& t) override {
        if (t.read) answer(t.data);
        smbus_.push_back(t);
        return fail_with_;
    }

private:
    static void answer(std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(0xA0 + i);
    }
    vtcr::I2cFunctions functions_;
    std::vector<I2cMessage>& messages_;
    std::vector<SmbusTransfer>& smbus_;
    int fail_with_;
};

vtcr::I2cFunctions plain_i2c() {
    vtcr::I2cFunctions f;
    f.i2c = true;
    return f;
}

// What a SMBus-only adapter like i2c-stub offers.
vtcr::I2cFunctions smbus_only() {
    // i2c stays false, so traffic has to show up in smbus while messages stays empty.
    vtcr::I2cFunctions f;
    f.quick = f.read_byte = f.write_byte = f.read_byte_data = f.write_byte_data = f.read_word_data =
        f.write_word_data = f.read_i2c_block = f.write_i2c_block = true;
    return f;
}

struct Bench {
    // Both vectors are declared before backend: they exist when the bus binds its references to
    // them and are destroyed after it.
    std::vector<I2cMessage> messages;
    std::vector<SmbusTransfer> smbus;
    std::unique_ptr<vtcr::Backend> backend;
    Bench(vtcr::I2cFunctions f, int width, int fail_with = 0)
        : backend(vtcr::make_i2c_backend(std::make_unique<RecordingBus>(f, messages, smbus, fail_with), width,
                                         "/dev/i2c-3")) {}
};

using Bytes = std::vector<uint8_t>;

TEST(I2cBackend, EachAddressWidthIsOneCombinedTransaction) {
    // The register address 0x11234 is cut to the width and sent high byte first: one byte gives
    // 34, two give 12 34, four give 00 01 12 34.
    const struct {
        int type_code;
        Bytes address;
    } widths[] = {{VTCR_ADDR_NONE, {}}, {VTCR_ADDR_1BYTE, {0x34}}, {VTCR_ADDR_2BYTES, {0x12, 0x34}},
                  {VTCR_ADDR_4BYTES, {0x00, 0x01, 0x12, 0x34}}};
    for (const auto& w : widths) {
        Bench b(plain_i2c(), vtcr::address_width_of(w.type_code));
        EXPECT_EQ(b.backend->kind(), VTCR_KIND_I2C_ADAPTER);
        uint8_t got[3] = {};
        ASSERT_EQ(b.backend->read_bytes(0x50, 0x11234, got, 3), 0);
        std::vector<I2cMessage> read{{0x50, true, {0xA0, 0xA1, 0xA2}}};
        // With an address, a read is two messages, the address written and then the read; without
        // one, the read stands alone.
        if (!w.address.empty()) read.insert(read.begin(), I2cMessage{0x50, false, w.address});
        EXPECT_EQ(b.messages, read) << "type code " << w.type_code;
        EXPECT_EQ(Bytes(got, got + 3), (Bytes{0xA0, 0xA1, 0xA2}));

        const uint8_t data[2] = {0x0A, 0x0B};
        ASSERT_EQ(b.backend->write_bytes(0x51, 0x11234, data, 2), 0);
        // A write is a single message with the data straight after the address, so a 2-byte
        // address gives 12 34 0A 0B and no repeated start comes between them.
        Bytes wire = w.address;
        wire.insert(wire.end(), {0x0A, 0x0B});
        EXPECT_EQ(b.messages, (std::vector<I2cMessage>{{0x51, false, wire}})) << "type code " << w.type_code;
        EXPECT_TRUE(b.smbus.empty());
    }
    // Words are big-endian on the wire, as on the simulated bus.
    Bench b(plain_i2c(), 4);
    uint32_t value = 0;
    ASSERT_EQ(b.backend->read4(0x6C, 0x60010, value), 0);
    EXPECT_EQ(value, 0xA0A1A2A3u);
    ASSERT_EQ(b.backend->write4(0x6C, 0x60010, 0x01020304), 0);
    EXPECT_EQ(b.messages, (std::vector<I2cMessage>{{0x6C, false, {0x00, 0x06, 0x00, 0x10, 1, 2, 3, 4}}}));
}

TEST(I2cBackend, SmbusOnlyAdaptersGetTheSmbusTransferWithTheSameBytesOnTheWire) {
    // Address bytes fill the command field first and then lead the data. A 2-byte address with one
    // data byte goes out as 12 34 0A: command 0x12, and a word holding 34 0A. A read of length 0
    // has nothing to fetch, so it is expected as a plain write of the address.
    const struct {
        int width;
        bool read;
        int length;
        SmbusTransfer expected;
    } cases[] = {
        {0, false, 0, {0x50, false, SmbusShape::QUICK, 0, {}}},
        {0, false, 1, {0x50, false, SmbusShape::BYTE, 0, {0x0A}}},
        {0, true, 1, {0x50, true, SmbusShape::BYTE, 0, {0xA0}}},
        {1, false, 0, {0x50, false, SmbusShape::BYTE, 0, {0x34}}},
        {1, true, 0, {0x50, false, SmbusShape::BYTE, 0, {0x34}}},
        {1, false, 1, {0x50, false, SmbusShape::BYTE_DATA, 0x34, {0x0A}}},
        {1, true, 1, {0x50, true, SmbusShape::BYTE_DATA, 0x34, {0xA0}}},
        {1, false, 2, {0x50, false, SmbusShape::WORD_DATA, 0x34, {0x0A, 0x0B}}},
        {1, true, 2, {0x50, true, SmbusShape::WORD_DATA, 0x34, {0xA0, 0xA1}}},
        {1, false, 4, {0x50, false, SmbusShape::I2C_BLOCK, 0x34, {0x0A, 0x0B, 0x0C, 0x0D}}},
        {1, true, 4, {0x50, true, SmbusShape::I2C_BLOCK, 0x34, {0xA0, 0xA1, 0xA2, 0xA3}}},
        {2, false, 1, {0x50, false, SmbusShape::WORD_DATA, 0x12, {0x34, 0x0A}}},
        {2, false, 3, {0x50, false, SmbusShape::I2C_BLOCK, 0x12, {0x34, 0x0A, 0x0B, 0x0C}}},
        {4, false, 0, {0x50, false, SmbusShape::I2C_BLOCK, 0x00, {0x01, 0x12, 0x34}}},
    };
    const uint8_t data[4] = {0x0A, 0x0B, 0x0C, 0x0D};
    for (const auto& c : cases) {
        Bench b(smbus_only(), c.width);
        uint8_t got[4] = {};
        const int err = c.read ? b.backend->read_bytes(0x50, 0x11234, got, c.length)
                               : b.backend->write_bytes(0x50, 0x11234, data, c.length);
        SCOPED_TRACE(testing::Message() << "width " << c.width << (c.read ? " read " : " write ") << c.length);
        ASSERT_EQ(err, 0) << vtcr_strerror(err);
        ASSERT_EQ(b.smbus.size(), 1u);
        EXPECT_EQ(b.smbus[0], c.expected);
        EXPECT_TRUE(b.messages.empty());
        // Tests expected.read rather than c.read, since the zero-length read turns into a write
        // whose data is the address and not bytes for the caller.
        if (c.expected.read) {
            EXPECT_EQ(Bytes(got, got + c.length), c.expected.data);
        }
    }
}

TEST(I2cBackend, ShapesSmbusCannotCarryAreRefusedWithoutTouchingTheBus) {
    vtcr::I2cFunctions byte_data_only;
    byte_data_only.read_byte_data = byte_data_only.write_byte_data = true;
    // A read with a 2- or 4-byte address would have to write more than the one command byte before
    // the repeated start. 33 bytes is one more than a block carries. The adapter with byte data
    // alone shows that a longer request is refused rather than split into several transfers. A
    // null text means that the error code alone is checked.
    const struct {
        vtcr::I2cFunctions functions;
        int width;
        bool read;
        int length;
        const char* text;
    } cases[] = {
        {smbus_only(), 2, true, 1,
         "/dev/i2c-3 speaks only SMBus, and it has no transfer to read 1 byte with a 2-byte register address: use an "
         "adapter that speaks plain I2C"},
        {smbus_only(), 4, true, 4, nullptr},
        {smbus_only(), 0, true, 2, nullptr},
        {smbus_only(), 1, true, 33, nullptr},
        {smbus_only(), 1, false, 33, nullptr},
        {byte_data_only, 1, true, 4, nullptr},
        {byte_data_only, 1, false, 2, nullptr},
    };
    uint8_t buffer[64] = {};
    for (const auto& c : cases) {
        Bench b(c.functions, c.width);
        const int err = c.read ? b.backend->read_bytes(0x50, 0x10, buffer, c.length)
                               : b.backend->write_bytes(0x50, 0x10, buffer, c.length);
        EXPECT_EQ(err, EOPNOTSUPP) << c.width << " " << c.length;
        if (c.text) {
            EXPECT_STREQ(vtcr_strerror(err), c.text);
        }
        EXPECT_TRUE(b.smbus.empty());
    }
}

TEST(I2cBackend, KernelFailuresBecomeTheLibrarysI2cCodes) {
    // Three kernel codes count as no acknowledge; EIO and EOPNOTSUPP stand for the values that
    // pass through unchanged.
    const struct {
        int kernel;
        int library;
    } mapping[] = {
        {ENXIO, VTCR_EI2C_NACK},      {EREMOTEIO, VTCR_EI2C_NACK},       {ENODEV, VTCR_EI2C_NACK},
        {EAGAIN, VTCR_EI2C_PENDING},  {ETIMEDOUT, VTCR_EI2C_TIMEOUT},    {EIO, EIO},
        {EOPNOTSUPP, EOPNOTSUPP},
    };
    for (const auto& m : mapping) {
        // Each error is tried on both kinds of adapter, because one fails in transfer() and the
        // other in smbus().
        for (vtcr::I2cFunctions f : {plain_i2c(), smbus_only()}) {
            Bench b(f, 1, m.kernel);
            uint8_t byte = 0;
            EXPECT_EQ(b.backend->read_bytes(0x50, 0, &byte, 1), m.library) << m.kernel;
            EXPECT_EQ(b.backend->write_bytes(0x50, 0, &byte, 1), m.library) << m.kernel;
        }
    }
    Bench b(plain_i2c(), 1);
    uint8_t byte = 0;
    // 0xA0 is above 0x7f, so the call has to fail before a message reaches the bus.
    EXPECT_EQ(b.backend->read_bytes(0xA0, 0, &byte, 1), EINVAL);
    EXPECT_STREQ(vtcr_strerror(EINVAL), "I2C slave 0xa0 is not a 7-bit address (0x00 to 0x7f)");
    EXPECT_TRUE(b.messages.empty());
}

}  // namespace
