/*
 * Tests the register dump at three levels: the choice of table from two id words, the dump loop on
 * a fake device held in memory, and the vdtdump program on simulated devices. The fake-device
 * tests build the expected text from the same register table as the dump. They therefore check
 * order, format and error handling, not which registers a table lists. The program tests compare
 * addresses with the table in the same way.
 */
#include "regtools/vdtdump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "common/last_error.h"
#include "regtools/dump_tables.h"
#include "tests/support/sim_dir.h"

namespace {

TEST(ChooseDumpTable, AdapterIdsFirstThenTheSwitchId) {
    struct Case {
        uint32_t hca, sw;
        int table;
    };
    // 0xABCD5A44 cuts down to 0x5A44, which is 23108, and 0x1234B924 to 47396. 0xFFFFFFFF shows an
    // adapter word that names no adapter, so the switch id decides. Ids 25218 and 43132 are
    // expected to have no table.
    const Case cases[] = {
        {24204, 0, 3},          {25204, 47396, 3},   // an adapter id wins over the switch id
        {25208, 0, 2},          {23108, 0, 1},       {400, 0, 4},
        {0xABCD5A44, 0, 1},                          // only the low 16 bits name the device
        {0xFFFFFFFF, 47396, 5}, {0, 0x1234B924, 5},
        {25218, 0, 0},          {0, 43132, 0},       {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_dump_table(c.hca, c.sw), c.table) << c.hca << " " << c.sw;
}

// A device whose words are given and whose listed addresses fail to read.
struct FakeDevice {
    std::map<uint32_t, unsigned int> words;
    std::set<uint32_t> failing;

    int read(uint32_t address, unsigned int& value) const {
        // Checked before `words`, so an address in both fails. `value` is left untouched, and the
        // caller has to supply the 0.
        if (failing.count(address)) return -1;
        auto it = words.find(address);
        // An address without a given word reads as a value made from the address, so a value
        // printed beside the wrong address shows up: 0x00010000 reads as 0xA5A4A5A5.
        value = it == words.end() ? address ^ 0xA5A5A5A5 : it->second;
        return 4;
    }
};

struct Captured {
    int status;
    std::string out, err;
};

// Closes a memory stream and takes its text; buffer and size are valid only after the close.
std::string read_stream(FILE* f, char*& buffer, size_t& size) {
    fclose(f);
    std::string text(buffer, size);
    // open_memstream allocates the buffer, and the caller must free it after closing the stream.
    free(buffer);
    return text;
}

Captured dump(const FakeDevice& device) {
    char* out_buf = nullptr;
    char* err_buf = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_buf, &out_size);
    FILE* err = open_memstream(&err_buf, &err_size);
    Captured c;
    c.status = dump_registers([&](uint32_t a, unsigned int& v) { return device.read(a, v); }, out, err);
    // The streams are closed only after the dump has returned, since the dump writes to both.
    c.out = read_stream(out, out_buf, out_size);
    c.err = read_stream(err, err_buf, err_size);
    return c;
}

// What a dump of the table prints after the id reads: a failed read shows as 0.
Captured expected_dump(const FakeDevice& device, int table, const std::string& id_errors) {
    Captured c{0, "", id_errors};
    // Walks the table in order, so lines in another order fail the comparison.
    for (uint32_t a : dump_table(table)) {
        unsigned int v = 0;
        if (device.read(a, v) != 4) {
            v = 0;
            // The code is fixed at -1 because that is what FakeDevice returns for a failing
            // address.
            c.err += format_text("Unable to read address 0x%8.8x.Error code: -1.\n", a);
        }
        c.out += format_text("0x%8.8x 0x%8.8x\n", a, v);
    }
    return c;
}

void expect_same(const Captured& actual, const Captured& expected) {
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.out, expected.out);
    EXPECT_EQ(actual.err, expected.err);
}

TEST(DumpRegisters, AFailingReadIsReportedAndTheDumpGoesOn) {
    const std::vector<uint32_t> table = dump_table(3);
    // 0x5E8C is 24204, an adapter with table 3. One failing address lies inside the table and one
    // at its end, so the dump has to go on after the first and still finish with status 0.
    const FakeDevice device{{{cr::ADAPTER_ID, 0x00A05E8C}}, {table[2], table.back()}};
    const Captured expected = expected_dump(device, 3, "");
    // Makes sure that the expected errors include a failing register; otherwise two dumps without
    // errors could match.
    ASSERT_NE(expected.err.find("0x00010024"), std::string::npos);
    expect_same(dump(device), expected);
}

TEST(DumpRegisters, ASwitchWhoseAdapterIdWordFailsIsStillDumped) {
    // The failed adapter id counts as 0, so 0xB924, the switch id 47396, selects table 5. The
    // error for the id read comes ahead of those for the table.
    const FakeDevice device{{{cr::SWITCH_ID, 0x00A0B924}}, {cr::ADAPTER_ID}};
    expect_same(dump(device), expected_dump(device, 5, "Unable to read address 0x000f0014.Error code: -1.\n"));
}

TEST(DumpRegisters, AnUnknownDeviceIsNotDumped) {
    // Neither 0x6262 nor 0xA87C leads to a table. The message shows only the low halves, although
    // the words read have upper bits set.
    const FakeDevice device{{{cr::ADAPTER_ID, 0x00A06262}, {cr::SWITCH_ID, 0x00A0A87C}}, {}};
    expect_same(dump(device), {1, "", "Unexpected id: Hca: 0x00006262. Switch: 0x0000a87c Exiting.\n"});
}

}  // namespace

namespace {

class VdtdumpToolTest : public SimDirTest {};

// The addresses of the dump's lines, each line checked for its form.
std::vector<uint32_t> dumped_addresses(const std::string& out) {
    std::vector<uint32_t> addresses;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        unsigned address = 0, value = 0;
        char check[32];
        EXPECT_EQ(sscanf(line.c_str(), "0x%8x 0x%8x", &address, &value), 2) << line;
        // sscanf also accepts short numbers, such as "0x10 0x5". Printing the values again and
        // comparing the lines catches missing zeros and trailing text.
        snprintf(check, sizeof check, "0x%8.8x 0x%8.8x", address, value);
        EXPECT_EQ(line, check);
        addresses.push_back(address);
        // A last line without a newline ends the walk here. Adding 1 to npos would wrap to 0 and
        // start again from the first line.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return addresses;
}

TEST_F(VdtdumpToolTest, DumpsTheTableOfEachDeviceId) {
    struct Case {
        const char* id;
        int table;
    };
    const Case cases[] = {{"23108", 1}, {"25208", 2}, {"24204", 3}, {"25204", 3}, {"400", 4}, {"47396", 5}};
    // Each id gets a device of its own name, so the devices of earlier rows can stay in place.
    for (const Case& c : cases) {
        const std::string name = std::string("dev") + c.id;
        vtsim({"create", name, "--dev-id", c.id});
        const RunResult r = run("vdtdump", {"/dev/vdt/" + name});
        EXPECT_EQ(r.status, 0) << c.id;
        EXPECT_EQ(r.err, "") << c.id;
        EXPECT_EQ(dumped_addresses(r.out), dump_table(c.table)) << c.id;
    }
}

TEST_F(VdtdumpToolTest, DumpsASwitchBehindAnI2cAdapterWithTheSwitchTable) {
    vtsim({"create", "bus", "--dev-id", "47396", "--access", "i2c"});
    ASSERT_EQ(run("vwrite", {"bus", "0x10018", "0x5a5a0001", "0x6c"}).status, 0);
    const RunResult r = run("vdtdump", {"bus", "0x6c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dumped_addresses(r.out), dump_table(5));
    // 44 characters are two lines of 22. The second line shows the word stored by vwrite, so the
    // dump reads the same slave.
    EXPECT_EQ(r.out.substr(0, 44), "0x00010000 0x00000000\n0x00010018 0x5a5a0001\n");
}

TEST_F(VdtdumpToolTest, UsageAndFailures) {
    vtsim({"create", "other", "--dev-id", "25218"});
    vtsim({"create", "bus", "--dev-id", "0", "--access", "i2c"});
    const std::string usage = "Usage: " + bin_path("vdtdump") + " <device> [i2c-slave].\n";
    const std::string unknown = "Unexpected id: Hca: 0x00000000. Switch: 0x00000000 Exiting.\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Wrong argument counts exit with 2, other failures with 1. In the last row both id reads fail
    // and count as 0, so two read errors come before the unknown id message. Id 25218 prints as
    // 0x6282.
    const Case cases[] = {
        {{}, 2, usage},
        {{"other", "0x6c", "extra"}, 2, usage},
        {{"nosuch"}, 1, "Unable to open device nosuch. Exiting.\n"},
        {{"other"}, 1, "Unexpected id: Hca: 0x00006282. Switch: 0x00000000 Exiting.\n"},
        {{"bus", "0x6c"},
         1,
         "Unable to read address 0x000f0014.Error code: -1.\nUnable to read address 0x00060014.Error code: -1.\n" + unknown},
    };
    for (const Case& c : cases) {
        const RunResult r = run("vdtdump", c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        // No failure may leave register lines on stdout.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
