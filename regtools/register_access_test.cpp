/*
 * Runs vdt, vread and vwrite on simulated devices and compares exit status and output with exact
 * texts. A fixture test first creates its devices with vtsim, then starts the tools; a word
 * written by one run is read back by a later run, so the simulated registers must outlast a single
 * tool. The choice of address width is checked by a direct call, without a device.
 */
#include "regtools/register_access.h"

#include <gtest/gtest.h>

#include "devaccess/vtcr.h"
#include "tests/support/sim_dir.h"

namespace {

TEST(RegisterTypeCode, OnlyDirect21108PciDevicesTakeTwoByteAddresses) {
    EXPECT_EQ(register_type_code("/dev/vdt/vt21108_pci0"), VTCR_ADDR_2BYTES);
    EXPECT_EQ(register_type_code("vt21108_pci_cr0"), VTCR_ADDR_2BYTES);
    EXPECT_EQ(register_type_code("/dev/vdt/vt21108_pci_i2cm0"), VTCR_ADDR_4BYTES);
    EXPECT_EQ(register_type_code("/dev/vdt/vt23108_pci_cr0"), VTCR_ADDR_4BYTES);
    // One letter short of "vt21108_pci", so the substring test fails and the four-byte default
    // applies.
    EXPECT_EQ(register_type_code("vt21108_pc"), VTCR_ADDR_4BYTES);
}

class RegisterToolsTest : public SimDirTest {};

TEST_F(RegisterToolsTest, VdtListsTheDevicesOrShowsItsUsage) {
    const std::string usage = bin_path("vdt") + ": List available vdt devices.\nUsage: " + bin_path("vdt") + " status\n";
    // No word, a wrong letter case and a word too many. The last has the argument count of the
    // JSON form, but its first word is not the switch, so it must still give the usage.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"Status"}, {"status", "status"}}) {
        const RunResult r = run("vdt", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, usage);
    }
    RunResult r = run("vdt", {"status"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Found 0 devices:\n");

    vtsim({"create", "vt23108_pci_cr0", "--dev-id", "23108"});
    vtsim({"create", "sw", "--dev-id", "47396"});
    vtsim({"create", "bus", "--dev-id", "0", "--access", "i2c"});
    r = run("vdt", {"status"});
    EXPECT_EQ(r.status, 0);
    // The devices were created as vt23108_pci_cr0, sw, bus, yet the list is expected in name
    // order. The mark for simulated devices comes from the library, not from the name.
    EXPECT_EQ(r.out, "Found 3 devices:\n  /dev/vdt/bus (simulated)\n  /dev/vdt/sw (simulated)\n"
                     "  /dev/vdt/vt23108_pci_cr0 (simulated)\n");
}

// vdt's JSON lines rebuilt into its text form by a real parser, then what only
// the JSON tells of each device.
const char* const VDT_TEXT_FROM_JSON = R"py(import json, sys
devices = [json.loads(line) for line in sys.stdin]
print("Found %d devices:" % len(devices))
for d in devices:
    print("  " + d["device"] + (" (simulated)" if d["simulated"] else ""))
print(json.dumps([[d["kind"], d["device_id"], d["part"], d["family"], d["ports"], d["error"]] for d in devices]), end="")
)py";

TEST_F(RegisterToolsTest, VdtInJsonTellsEachDevicesKindAndId) {
    vtsim({"create", "hca", "--dev-id", "25204"});
    vtsim({"create", "sw", "--dev-id", "47396"});
    vtsim({"create", "bus", "--dev-id", "0", "--access", "i2c"});
    const RunResult text = run("vdt", {"status"});
    ASSERT_EQ(text.status, 0) << text.out;
    const RunResult json = run("vdt", {"--json", "status"});
    ASSERT_EQ(json.status, 0) << json.out;
    RunOptions parse;
    // The script reads its standard input line by line, so vdt must print one complete JSON object
    // on each line.
    parse.input = json.out;
    const RunResult rebuilt = run_program("/usr/bin/python3", {"-c", VDT_TEXT_FROM_JSON}, parse);
    // The script indexes with d[...], which raises on a missing key. A field left out instead of
    // written as null therefore ends Python with a non-zero status and stops the test here.
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err << json.out;
    // The first part must equal the plain listing, which ties both output forms to the same
    // devices in the same order. The I2C adapter has no id to read, so its id fields are null, and
    // its error is null too because opening it worked.
    EXPECT_EQ(rebuilt.out, text.out +
                               R"([["i2c adapter", null, null, null, null, null], )"
                               R"(["adapter", 25204, "VT25204", "spi flash adapter", 1, null], )"
                               R"(["switch", 47396, "VT47396", "switch", 1, null]])");
    // The switch goes before the word it changes, and only there.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"status", "--json"}, {"--json"}, {"--jso", "status"}, {"--json", "status", "x"}})
        EXPECT_EQ(run("vdt", args).status, 1) << args[0];
}

TEST_F(RegisterToolsTest, VdtReportsANameListTooLongForItsBuffer) {
    // Six names of 200 characters need at least 6 * 201 = 1206 bytes with their terminating NULs,
    // more than the 1024 bytes that vdt offers the library.
    for (char c : std::string("abcdef")) vtsim({"create", std::string(200, c), "--dev-id", "400"});
    const RunResult r = run("vdt", {"status"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "-E- Error getting devices\n");
}

TEST_F(RegisterToolsTest, VwriteThenVreadRoundTripsARegister) {
    vtsim({"create", "hca", "--dev-id", "23108"});
    RunResult r = run("vwrite", {"/dev/vdt/hca", "0x10000", "0x89abcdef"});
    EXPECT_EQ(r.status, 0);
    // A successful write is silent on both streams.
    EXPECT_EQ(r.out + r.err, "");
    // Any base reads the same word; an unchecked slave argument does not stop the read.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/dev/vdt/hca", "0x10000"}, {"hca", "65536"}, {"hca", "0200000"}, {"hca", "0x10000", "junk"}}) {
        // 0x10000, 65536 and octal 0200000 are one address, so each run must print the same padded
        // line.
        r = run("vread", args);
        EXPECT_EQ(r.status, 4) << args[1];
        EXPECT_EQ(r.out, "Read 0x00010000:0x89abcdef\n") << args[1];
    }
}

TEST_F(RegisterToolsTest, VreadAndVwriteReachASlaveBehindAnI2cAdapter) {
    vtsim({"create", "bus", "--dev-id", "47396", "--access", "i2c"});
    // The slave is the last argument, so it follows the value here and the address in the reads
    // below.
    EXPECT_EQ(run("vwrite", {"bus", "0x10018", "0x5a5a0001", "0x6c"}).status, 0);
    RunResult r = run("vread", {"bus", "0x10018", "0x6c"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "Read 0x00010018:0x5a5a0001\n");
    r = run("vread", {"bus", "0x60014", "0x6c"});
    EXPECT_EQ(r.status, 4);
    // The first 22 characters end after the upper half of the word. The lower half is compared
    // apart, because it alone carries the device id: 0xb924 is 47396.
    EXPECT_EQ(r.out.substr(0, 22), "Read 0x00060014:0x00a0");
    EXPECT_EQ(r.out.substr(22), "b924\n") << "the switch id 47396";
}

TEST_F(RegisterToolsTest, UsageAndFailures) {
    vtsim({"create", "hca", "--dev-id", "23108"});
    vtsim({"create", "bus", "--dev-id", "47396", "--access", "i2c"});
    const std::string vread_usage = bin_path("vread") + " <device> <addr> [<i2c_slave>]\n";
    const std::string vwrite_usage = bin_path("vwrite") + " <device> <addr> <value> [<i2c_slave>]\n";
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string out, err;
    };
    // Rows with a missing or bad number expect the usage on stdout and name a device that exists,
    // so only the number can stop them. Rows that fail in opening or in the transfer expect the
    // system error on stderr and nothing on stdout. 0x200000 is a well-formed number, so its
    // refusal comes from the transfer, not from the parser.
    const Case cases[] = {
        {"vread", {}, vread_usage, ""},
        {"vread", {"hca"}, vread_usage, ""},
        {"vread", {"hca", "0x10z"}, vread_usage, ""},
        {"vwrite", {"hca", "0x10"}, vwrite_usage, ""},
        {"vwrite", {"hca", "0x10", "5q"}, vwrite_usage, ""},
        {"vwrite", {"hca", "1x", "5"}, vwrite_usage, ""},
        {"vread", {"hca", ""}, vread_usage, ""},
        {"vwrite", {"hca", "", "5"}, vwrite_usage, ""},
        {"vwrite", {"hca", "0x10", ""}, vwrite_usage, ""},
        {"vread", {"nosuch", "0x10"}, "", "vopen: No such file or directory\n"},
        {"vwrite", {"nosuch", "0x10", "1"}, "", "vopen: No such file or directory\n"},
        {"vread", {"hca", "0x200000"}, "", "vread: Invalid argument\n"},
        {"vwrite", {"hca", "0x200000", "1"}, "", "vwrite: Invalid argument\n"},
        {"vread", {"bus", "0x60014", "0x6d"}, "", "vread: I2C: received NACK from slave\n"},
        {"vwrite", {"bus", "0x10000", "1", "0x6d"}, "", "vwrite: I2C: received NACK from slave\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = run(c.program, c.args);
        // The last argument tells the rows apart in a failure message. back() on an empty vector
        // is undefined, hence the test for rows without arguments.
        const std::string what = c.program + " " + (c.args.empty() ? "" : c.args.back());
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.out, c.out) << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
}

}  // namespace
