/*
 * Tests the i2c tool on two levels. The first group calls the parser directly and compares
 * messages, the usage flag and the resulting request, without any device. The second runs the
 * built program against simulated devices and checks its output, exit status and effect on an
 * EEPROM. Several of those tests build on earlier steps within themselves, since they read back
 * what they wrote or continue from the position the previous read left behind.
 */
#include "regtools/i2c.h"

#include <gtest/gtest.h>

#include "tests/support/sim_dir.h"

namespace {

struct Refused {
    std::vector<std::string> args;
    std::string message;  // empty: the usage alone
    bool usage;
};

TEST(I2cCommandLine, RefusesWithTheRightMessage) {
    // Each row has one decisive fault. The usage flag is false only for a length outside the -x
    // range and for a faulty -x data string, where the message explains enough. The "-1" and " 1"
    // pairs show that two real hex digits are required, even though a number parser might accept a
    // sign or blank. "0x41" appears as 65 in its message because the value is read with automatic
    // base.
    const Refused cases[] = {
        {{}, "Too few parameters.\n\n", true},
        {{"dev", "r"}, "Too few parameters.\n\n", true},
        {{"-a", "0", "dev", "r"}, "Too few parameters.\n\n", true},
        {{"-h", "dev", "r", "50", "10"}, "", true},
        {{"dev", "r", "50", "10", "-q"}, "Invalid switch \"-q\".\n\n", true},
        {{"dev", "r", "50", "-a"}, "After \"-a\" switch address width is expected.\n\n", true},
        {{"-a", "1x", "dev", "r", "50", "10"}, "Address width syntax error.\n\n", true},
        {{"-a", "3", "dev", "r", "50", "10"}, "Address width 3 is invalid. May be 0, 1, 2 or 4.\n\n", true},
        {{"dev", "r", "50", "10", "-d"}, "After \"-d\" switch data width is expected.\n\n", true},
        {{"-x", "2", "-d", "2", "dev", "r", "50", "10"}, "Options \"-d\" and \"-x\" are mutually exclisive.\n\n", true},
        {{"-d", "two", "dev", "r", "50", "10"}, "Data width syntax error.\n\n", true},
        {{"-d", "3", "dev", "r", "50", "10"}, "Data width 3 is invalid. May be 1, 2 or 4.\n\n", true},
        {{"dev", "r", "50", "10", "-x"}, "After \"-x\" switch data width is expected.\n\n", true},
        {{"-d", "1", "-x", "2", "dev", "r", "50", "10"}, "Options \"-x\" and \"-d\" are mutually exclisive.\n\n", true},
        {{"-x", "0x41", "dev", "r", "50", "10"}, "Data width 65 is invalid. Should be >= 0 and <= 64.\n\n", false},
        {{"-x", "-1", "dev", "r", "50", "10"}, "Data width -1 is invalid. Should be >= 0 and <= 64.\n\n", false},
        {{"dev", "q", "50", "10"}, "Invalid command \"q\". May be \"r\" or \"w\".\n\n", true},
        {{"dev", "", "50", "10"}, "Invalid command \"\". May be \"r\" or \"w\".\n\n", true},
        {{"dev", "r", "5g", "10"}, "I2C Slave address syntax error.\n\n", true},
        {{"dev", "r", "100", "10"}, "I2C Slave address syntax error.\n\n", true},
        {{"dev", "r", "50", "1z"}, "Register syntax error.\n\n", true},
        {{"dev", "w", "50", "10", "xyz"}, "Data syntax error.\n\n", true},
        {{"-x", "2", "dev", "w", "50", "10", "a0b"}, "Data string length must be even.\n\n", false},
        {{"-x", "3", "dev", "w", "50", "10", "0a0b"}, "Data string has 2 bytes, 3 expected.\n\n", false},
        {{"-x", "2", "dev", "w", "50", "10", "0a-1"}, "Data string syntax error (-1).\n\n", false},
        {{"-x", "2", "dev", "w", "50", "10", "0a 1"}, "Data string syntax error ( 1).\n\n", false},
        {{"dev", "r", "50", "10", "1", "2"}, "Too many parameters (for read command).\n\n", true},
        {{"dev", "r", "50"}, "Too few parameters (for read command).\n\n", true},
        {{"dev", "r", "50", "10", "77"}, "", true},
        {{"dev", "w", "50", "10"}, "Too few parameters (for write command).\n\n", true},
        {{"-a", "0", "dev", "w", "50", "77"}, "Too few parameters (for write command).\n\n", true},
    };
    for (const Refused& c : cases) {
        // A new parser for each row, so no message or flag carries over from the previous one.
        I2cCommandLine line;
        std::string joined;
        for (const std::string& a : c.args) joined += "[" + a + "]";
        // Fatal, because the message and usage flag mean nothing once a faulty line has been
        // accepted.
        ASSERT_FALSE(line.parse(c.args)) << joined;
        EXPECT_EQ(line.err(), c.message) << joined;
        EXPECT_EQ(line.usage_wanted(), c.usage) << joined;
    }
}

struct Accepted {
    std::vector<std::string> args;
    bool write;
    int address_width, length;
    bool hex_string;
    uint8_t slave;
    uint32_t reg;
    std::vector<uint8_t> data;
};

TEST(I2cCommandLine, BuildsTheTransfer) {
    // The rows cover what the parser lets through: a spelled-out command, switches between
    // positional arguments, a 0x prefix on the slave, a zero length and the largest 32-bit
    // register. With -a 0 and no register the field keeps its default of 0. The write rows show
    // the bytes in sending order, with mixed-case digits accepted.
    const Accepted cases[] = {
        {{"dev", "r", "50", "10"}, false, 1, 1, false, 0x50, 0x10, {}},
        {{"-a", "0", "dev", "read", "50"}, false, 0, 1, false, 0x50, 0, {}},
        {{"dev", "-a", "2", "r", "0x57", "-d", "4", "1FF0"}, false, 2, 4, false, 0x57, 0x1FF0, {}},
        {{"-a", "04", "-x", "0", "dev", "r", "ff", "ffffffff"}, false, 4, 0, true, 0xFF, 0xFFFFFFFF, {}},
        {{"dev", "w", "50", "10", "ab"}, true, 1, 1, false, 0x50, 0x10, {0xAB}},
        {{"-d", "2", "dev", "w", "50", "10", "1234"}, true, 1, 2, false, 0x50, 0x10, {0x12, 0x34}},
        {{"-d", "4", "dev", "w", "50", "10", "12345678"}, true, 1, 4, false, 0x50, 0x10, {0x12, 0x34, 0x56, 0x78}},
        {{"-x", "3", "dev", "w", "50", "10", "0a0B0c"}, true, 1, 3, true, 0x50, 0x10, {0x0A, 0x0B, 0x0C}},
    };
    for (const Accepted& c : cases) {
        I2cCommandLine line;
        std::string joined;
        for (const std::string& a : c.args) joined += "[" + a + "]";
        ASSERT_TRUE(line.parse(c.args)) << joined << ": " << line.err();
        const I2cRequest& r = line.request();
        EXPECT_EQ(r.device, "dev") << joined;
        EXPECT_EQ(r.write, c.write) << joined;
        EXPECT_EQ(r.address_width, c.address_width) << joined;
        EXPECT_EQ(r.length, c.length) << joined;
        EXPECT_EQ(r.hex_string, c.hex_string) << joined;
        EXPECT_EQ(r.slave, c.slave) << joined;
        EXPECT_EQ(r.reg, c.reg) << joined;
        EXPECT_EQ(r.data, c.data) << joined;
    }
}

TEST(I2cCommandLine, UsageNamesTheProgramAndEndsWithTheReturnCodeNote) {
    const std::string usage = i2c_usage("/bin/i2c");
    // A reverse search limited to position 0 succeeds only if the text starts with this string.
    EXPECT_EQ(usage.rfind("\nUsage:\n\n\t/bin/i2c [OPTIONS] <device> <cmd> <i2c_addr> <addr> [<data>]\n\n", 0), 0u);
    EXPECT_NE(usage.find("All parameters are hexadecimal. The return code is zero only on success.\n"), std::string::npos);
}

}  // namespace

namespace {

class I2cToolTest : public SimDirTest {
protected:
    void SetUp() override {
        SimDirTest::SetUp();
        // The default target is a device named ee with a single 8K EEPROM at slave address 0x50,
        // so other slave addresses have nothing to answer them.
        vtsim({"create", "ee", "--dev-id", "0", "--access", "i2c", "--eeproms", "0x50:8K"});
    }
    // Runs i2c and expects it to succeed.
    std::string i2c(const std::vector<std::string>& args) {
        const RunResult r = run("i2c", args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    }
};

TEST_F(I2cToolTest, WritesAndReadsBackEepromBytesInEveryDataWidth) {
    // Puts 12 34 56 78 at 0x10 to 0x13, as the register argument is hexadecimal. The reads below
    // view these bytes in different widths, so the single byte at 0x11 is 34. A read of length 0
    // prints just the line end.
    EXPECT_EQ(i2c({"-a", "2", "-x", "4", "/dev/vdt/ee", "w", "50", "10", "12345678"}), "");
    EXPECT_EQ(i2c({"-a", "2", "-x", "4", "ee", "r", "50", "10"}), "12345678\n");
    EXPECT_EQ(i2c({"-a", "2", "ee", "r", "50", "11"}), "34\n");
    EXPECT_EQ(i2c({"-a", "2", "-d", "2", "ee", "r", "50", "10"}), "1234\n");
    EXPECT_EQ(i2c({"-a", "2", "-d", "4", "ee", "r", "50", "10"}), "12345678\n");
    EXPECT_EQ(i2c({"-a", "2", "-x", "0", "ee", "r", "50", "10"}), "\n");

    // Data words go out big-endian in their width.
    i2c({"-a", "2", "-d", "2", "ee", "w", "50", "20", "a0b"});
    i2c({"-a", "2", "-d", "4", "ee", "w", "50", "22", "c0ffee"});
    i2c({"-a", "2", "ee", "w", "50", "26", "7f"});
    EXPECT_EQ(i2c({"-a", "2", "-x", "8", "ee", "r", "50", "20"}), "0a0b00c0ffee7fff\n");
}

TEST_F(I2cToolTest, SendsAsManyAddressBytesAsItsWidthSays) {
    // Three different bytes from 0x0100 on, so each of the following reads reveals the position it
    // started from. The single address byte 01 selects 0x0100 and yields 0a, and the two reads
    // without an address then yield 0b and 0c. Their order matters.
    i2c({"-a", "2", "-x", "3", "ee", "w", "50", "100", "0a0b0c"});
    // One address byte is taken by the two-byte EEPROM as the high byte of its address.
    EXPECT_EQ(i2c({"-a", "1", "ee", "r", "50", "01"}), "0a\n");
    // No address byte: the EEPROM goes on from where the last read left it.
    EXPECT_EQ(i2c({"-a", "0", "ee", "r", "50"}), "0b\n");
    // The register is accepted but not sent: the read continues at the next byte instead of
    // jumping to ffff.
    EXPECT_EQ(i2c({"-a", "0", "ee", "r", "50", "ffff"}), "0c\n");

    // Four address bytes reach a switch's own registers behind the adapter.
    vtsim({"create", "bus", "--dev-id", "47396", "--access", "i2c"});
    EXPECT_EQ(i2c({"-a", "4", "-d", "4", "bus", "w", "6c", "10000", "cafe0001"}), "");
    // A different tool reads the word back, so the write is confirmed independently of how i2c
    // itself orders address and data bytes.
    EXPECT_EQ(run("vread", {"bus", "0x10000", "0x6c"}).out, "Read 0x00010000:0xcafe0001\n");
    // Two bytes at 0x60016 are the low half of the big-endian word at 0x60014. They read b924,
    // which is 47396, the device id the simulated switch was created with.
    EXPECT_EQ(i2c({"-a", "4", "-d", "2", "bus", "r", "6c", "60016"}), "b924\n");
}

TEST_F(I2cToolTest, ReportsFailuresWithTheSystemsText) {
    // The program prints the path it was started by, so the expected usage is built from the same
    // path.
    const std::string usage = i2c_usage(bin_path("i2c").c_str());
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
    };
    // Transfer errors and command line errors appear on standard output, the failed open on
    // standard error, and all of them end with status 1. Slave 0x57 does not exist on the device,
    // hence the missing acknowledge for both directions.
    const Case cases[] = {
        {{"ee", "r", "57", "10"}, "I2C read error, slave=0x57: I2C: received NACK from slave\n", ""},
        {{"-x", "2", "ee", "w", "57", "10", "abcd"}, "I2C write error, slave=0x57: I2C: received NACK from slave\n", ""},
        {{"nosuch", "r", "50", "10"}, "", "open: No such file or directory\n"},
        {{}, "Too few parameters.\n\n" + usage, ""},
        {{"-h"}, usage, ""},
        {{"-x", "65", "ee", "r", "50", "10"}, "Data width 65 is invalid. Should be >= 0 and <= 64.\n\n", ""},
    };
    for (const Case& c : cases) {
        const RunResult r = run("i2c", c.args);
        EXPECT_EQ(r.status, 1) << c.out;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // The EEPROM is new for this test, so both bytes still read as ff unless the refused write of
    // abcd reached it.
    EXPECT_EQ(i2c({"-a", "2", "-x", "2", "ee", "r", "50", "10"}), "ffff\n") << "a failed write changed the EEPROM";
}

}  // namespace
