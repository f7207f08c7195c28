// The flash kinds and maintenance commands: fwburn, run in process on a virtual
// clock, drives every part of the simulator's catalogue, and the simulator's own
// dump and operation counters tell what really happened to the bits.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/be_words.h"
#include "common/last_error.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/flash/flash_kinds.h"
#include "fwburn/run.h"
#include "tests/support/in_process.h"
#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

// Flash contents that hold no 0xFF byte, so that every erase shows.
std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> p(size);
    for (size_t i = 0; i < size; ++i) p[i] = uint8_t((i * 7 + 3) % 255);
    return p;
}

// 0x11, 0x12, ... 0x30: the block that the tests write.
std::vector<uint8_t> block32() {
    std::vector<uint8_t> b(32);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(0x11 + i);
    return b;
}

std::string hex(uint32_t v) { return format_text("0x%x", v); }

class FlashSim : public SimDirTest {
protected:
    void create(const std::string& chip, const std::string& dev_id) {
        std::vector<std::string> args = {"create", "d", "--dev-id", dev_id, "--flash", chip};
        if (chip.rfind("spi", 0) == 0) args.insert(args.end(), {"--flash-type", "spi"});
        vtsim(args);
    }
    void load(const std::vector<uint8_t>& bytes, uint32_t at = 0) {
        write_file(file("load.bin"), bytes);
        vtsim({"load", "d", file("load.bin"), "--at", hex(at)});
    }
    std::vector<uint8_t> dump() {
        vtsim({"dump", "d", file("dump.bin")});
        return read_file(file("dump.bin"));
    }
    // A counter of "vtsim info": "program" or "erase".
    int operations(const std::string& kind) {
        const RunResult r = run("vtsim", {"info", "d"});
        const std::string label = kind + " operations: ";
        const size_t at = r.out.find(label);
        return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + label.size()));
    }
    std::string peek(uint32_t address) { return run("vtsim", {"peek", "d", hex(address)}).out; }
    RunResult fwburn(std::vector<std::string> args, RunOptions options = {}) {
        return run_in_process(run_fwburn, "fwburn", args, options);
    }
};

struct Part {
    const char* chip;
    const char* dev_id;
    const char* switches;  // "" or switches separated by blanks
    uint32_t address;      // where the 32-byte block goes: across a sector and bank boundary
    uint32_t sector;
};

void PrintTo(const Part& p, std::ostream* os) { *os << p.chip << " " << p.switches; }

class EveryPart : public FlashSim, public testing::WithParamInterface<Part> {};

// Write, read, rewrite a word, erase and report, with the bits checked against
// what the commands promise.
TEST_P(EveryPart, WriteReadRewriteErase) {
    const Part& part = GetParam();
    create(part.chip, part.dev_id);
    std::vector<uint8_t> expected = dump();
    expected = pattern(expected.size());
    load(expected);
    auto erase_model = [&](uint32_t address) {
        const uint32_t start = address / part.sector * part.sector;
        std::fill(expected.begin() + start, expected.begin() + start + part.sector, 0xFF);
    };
    auto with = [&](std::vector<std::string> args) {
        std::istringstream switches(part.switches);
        args.insert(args.begin(), std::istream_iterator<std::string>(switches), {});
        return args;
    };
    const uint32_t a = part.address;
    const std::vector<uint8_t> data = block32();
    write_file(file("in.bin"), data);

    RunResult r = fwburn(with({"-d", "d", "-s", "wb", file("in.bin"), hex(a)}));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    erase_model(a);
    erase_model(a + 0x1F);
    std::copy(data.begin(), data.end(), expected.begin() + a);

    r = fwburn(with({"-d", "d", "rw", hex(a)}));
    EXPECT_EQ(r.out, "0x11121314\n");
    r = fwburn(with({"-d", "d", "rb", hex(a + 0x10), "8"}));
    EXPECT_EQ(r.out, "0x21222324 0x25262728 \n");

    r = fwburn(with({"-d", "d", "ww", hex(a + 0x1C), "0x0badf00d"}));
    EXPECT_EQ(r.status, 0) << r.out;
    put_be32(expected.data() + a + 0x1C, 0x0BADF00D);

    r = fwburn(with({"-d", "d", "erase", hex(a)}));
    EXPECT_EQ(r.status, 0) << r.out;
    erase_model(a);

    EXPECT_TRUE(dump() == expected);

    r = fwburn(with({"-d", "d", "cfi"}));
    EXPECT_EQ(r.status, 0) << r.out;
    char size_line[128];
    snprintf(size_line, sizeof size_line, "[%8li] bytes", long(expected.size()));
    EXPECT_NE(r.out.find(size_line), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryPart,
                         testing::Values(Part{"amd-4m", "23108", "", 0x7FFF0, 0x10000},
                                         Part{"amd-4m-bb", "23108", "", 0xFFF0, 0x10000},
                                         Part{"amd-4m-x16", "25208", "-byte_mode", 0x7FFF0, 0x10000},
                                         Part{"amd-4m-x16", "25208", "-byte_mode -unlock", 0x7FFF0, 0x10000},
                                         Part{"amd-1m", "23108", "-unlock", 0x7FFF0, 0x10000},
                                         Part{"intel-4m", "25208", "", 0x7FFF0, 0x20000},
                                         Part{"intel-4m", "25208", "-bytewrite", 0x7FFF0, 0x20000},
                                         Part{"intel-1m-nobuf", "23108", "", 0x7FFF0, 0x10000},
                                         Part{"spi-512k", "24204", "", 0x3FFF0, 0x10000},
                                         Part{"spi-1m", "25204", "", 0x7FFF0, 0x10000},
                                         Part{"spi-2m", "24204", "", 0x7FFF0, 0x10000},
                                         Part{"spi-4m", "25204", "", 0x7FFF0, 0x10000},
                                         Part{"spi-1mx2", "25204", "", 0xFFFF0, 0x10000}));

// What a flash kind cannot handle is refused: a write buffer beyond 32 bytes,
// and an address past the end of the flash (rather than wrapped onto a lower
// bank, where an erase would wipe the invariant sector).
TEST_F(FlashSim, RefusedByTheFlashKind) {
    const struct {
        const char* chip;
        const char* dev_id;
        std::vector<std::string> command;
        std::string out;
    } cases[] = {
        {"intel-4m-buf64", "25208", {"rw", "0"},
         "*** ERROR *** Can't open d: Device write buffer(64) is larger than the supported size(32).\n"},
        {"spi-1m", "25204", {"rw", "0x400000"},
         "*** ERROR *** Flash read failed: Address 0x400000 is beyond the end of the flash (0x100000 bytes).\n"},
        {"amd-1m", "23108", {"rw", "0x100000"},
         "*** ERROR *** Flash read failed: Address 0x100000 is beyond the end of the flash (0x100000 bytes).\n"},
        {"amd-1m", "23108", {"erase", "0x100000"},
         "*** ERROR *** Erase sector failed: Address 0x100000 is beyond the end of the flash (0x100000 bytes).\n"},
        {"amd-1m", "23108", {"ww", "0x1FFFFC", "0"},
         "*** ERROR *** Flash write failed: Address 0x1ffffc is beyond the end of the flash (0x100000 bytes).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.command[0]);
        create(c.chip, c.dev_id);
        std::vector<std::string> args = {"-d", "d"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        const RunResult r = fwburn(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(operations("erase"), 0);
        EXPECT_EQ(operations("program"), 0);
        vtsim({"remove", "d"});
    }
}

// The serial gateway selects at most four devices.
TEST_F(FlashSim, SerialBankBeyondTheFourthIsRefused) {
    create("spi-1m", "25204");
    std::unique_ptr<FlashDevice> flash = make_spi_flash();
    ASSERT_TRUE(flash->open("d", false, false)) << flash->err();
    EXPECT_FALSE(flash->select_bank(4));
    EXPECT_STREQ(flash->err(), "Tried to set bank to 4 but 3 is the is the largest bank number");
}

TEST_F(FlashSim, ParametersAndTheirMessages) {
    create("amd-1m", "23108");
    write_file(file("in.bin"), block32());
    const struct {
        std::vector<std::string> command;
        std::string out;
    } cases[] = {
        {{"rw"}, "Missed <ADDR> parameter after \"rw\" command\n"},
        {{"rw", "0x1g"}, "Invalid address \"0x1g\"\n"},
        {{"rw", "2"}, "*** ERROR *** Flash read failed: Address should be 4-bytes aligned.\n"},
        {{"rb", "0x10000"}, "Missed <LENGTH> parameter after \"rb\" command\n"},
        {{"rb", "0", "8x"}, "Invalid length \"8x\"\n"},
        {{"rb", "0x10000", "6"}, "*** ERROR *** Flash read failed: Length should be 4-bytes aligned.\n"},
        // A length far past the flash is refused before anything is allocated for it.
        {{"rb", "0", "0xfffffff0"},
         "*** ERROR *** Flash read failed: Address 0x100000 is beyond the end of the flash (0x100000 bytes).\n"},
        {{"rb", "0x200000", "8", file("out.bin")},
         "*** ERROR *** Flash read failed: Address 0x200000 is beyond the end of the flash (0x100000 bytes).\n"},
        {{"ww", "0"}, "Missed <DATA> parameter after \"ww\" command\n"},
        {{"ww", "6", "0"}, "*** ERROR *** Flash write failed: Address should be 4-bytes aligned.\n"},
        {{"wwne", "0", "zz"}, "Invalid data \"zz\"\n"},
        {{"wb"}, "Missed <IN_FILENAME> parameter after \"wb\" command\n"},
        {{"wb", file("in.bin")}, "Missed <ADDR> parameter after \"wb\" command\n"},
        {{"wb", file("none.bin"), "0"},
         "*** ERROR *** Image file open failed: Can't open file \"" + file("none.bin") +
             "\" - No such file or directory\n\n"},
        {{"wb", file("in.bin"), "0xFFFF0"},
         "000%*** ERROR *** Flash write failed: Flash write failed: Trying to write 32 bytes to address 0xffff0, which "
         "exceeds flash size (0x100000).\n"},
        {{"wbne", "0x10000", "12", "0x30000", "0x76800"}, "Missed <DATA> parameter after \"wbne\" command\n"},
        {{"wbne", "0x10000", "10", "1", "2", "3"}, "Invalid size \"10\"\n"},
        {{"wbne", "0x10000"}, "Missed <SIZE> parameter after \"wbne\" command\n"},
        {{"erase"}, "Missed <ADDR> parameter after \"erase\" command\n"},
        {{"erase", "-"}, "Invalid address \"-\"\n"},
        // An empty parameter (an unset shell variable) is no address 0.
        {{"erase", ""}, "Invalid address \"\"\n"},
        {{"ww", "", "0"}, "Invalid address \"\"\n"},
        {{"ww", "0", ""}, "Invalid data \"\"\n"},
        {{"rb", "0", ""}, "Invalid length \"\"\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-d", "d"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        SCOPED_TRACE(c.command[0] + (c.command.size() > 1 ? " " + c.command[1] : ""));
        const RunResult r = fwburn(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(operations("program"), 0);
    EXPECT_EQ(operations("erase"), 0);
}

TEST_F(FlashSim, ReadBlockIntoAFile) {
    create("spi-1m", "25204");
    load(block32(), 0x40);
    RunResult r = fwburn({"-d", "d", "rb", "0x44", "8", file("out.bin")});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<uint8_t> loaded = block32();
    EXPECT_EQ(read_file(file("out.bin")), std::vector<uint8_t>(loaded.begin() + 4, loaded.begin() + 12));

    r = fwburn({"-d", "d", "rb", "0", "4", file("no/such/dir")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Can't open " + file("no/such/dir") + ": No such file or directory\n");
}

// ww rewrites a whole sector, so it must not when the word already holds the
// value; wwne never erases, so it can only clear bits.
TEST_F(FlashSim, WordWritesEraseOnlyWhenTheyMust) {
    create("amd-1m", "23108");
    load(pattern(0x100000));
    const uint32_t present = get_be32(pattern(0x104).data() + 0x100);
    RunResult r = fwburn({"-d", "d", "ww", "0x100", hex(present)});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(operations("erase"), 0);
    EXPECT_EQ(operations("program"), 0);

    r = fwburn({"-d", "d", "ww", "0x100", "0x12345678"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(operations("erase"), 1);
    std::vector<uint8_t> expected = pattern(0x100000);
    put_be32(expected.data() + 0x100, 0x12345678);
    EXPECT_TRUE(dump() == expected);
}

TEST_F(FlashSim, WordWriteWithoutEraseOnlyClearsBits) {
    create("spi-1m", "25204");
    load({0xF0, 0xF0, 0x0F, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF}, 0x20);
    RunResult r = fwburn({"-d", "d", "wwne", "0x24", "0x5a445a44"});
    EXPECT_EQ(r.status, 0) << r.out;
    r = fwburn({"-d", "d", "wwne", "0x20", "0x5a445a44"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "*** ERROR *** Flash write failed: Write verification failed. Addr 00000020 - exp:5a act:50\n\n");
    const std::vector<uint8_t> bits = dump();
    EXPECT_EQ(std::vector<uint8_t>(bits.begin() + 0x20, bits.begin() + 0x28),
              (std::vector<uint8_t>{0x50, 0x40, 0x0A, 0x04, 0x5A, 0x44, 0x5A, 0x44}));
    EXPECT_EQ(operations("erase"), 0);
}

// A 24-byte write at 0x0C programs three pages, padded with 0xFF in front of
// and behind the data, which leaves the bytes around it as they were.
TEST_F(FlashSim, SerialWriteGoesInPaddedPages) {
    create("spi-1m", "25204");
    std::vector<std::string> args = {"-d", "d", "wbne", "0x0c", "24"};
    for (uint32_t w = 0; w < 6; ++w) args.push_back(hex(0x01020304u * (w + 1)));
    const RunResult r = fwburn(args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(operations("program"), 3);
    std::vector<uint8_t> expected(0x30, 0xFF);
    for (uint32_t w = 0; w < 6; ++w) put_be32(expected.data() + 0x0C + 4 * w, 0x01020304u * (w + 1));
    const std::vector<uint8_t> bits = dump();
    EXPECT_EQ(std::vector<uint8_t>(bits.begin(), bits.begin() + 0x30), expected);
}

TEST_F(FlashSim, NoEraseAndNoBurn) {
    create("amd-1m", "23108");
    write_file(file("in.bin"), block32());
    // -noerase: a fresh sector takes the data without an erase.
    RunResult r = fwburn({"-noerase", "-d", "d", "-s", "wb", file("in.bin"), "0x20000"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(operations("erase"), 0);
    EXPECT_EQ(operations("program"), 32);

    // -noburn: the sectors are erased and nothing is programmed.
    load(pattern(0x100000));
    r = fwburn({"-noburn", "-d", "d", "-s", "wb", file("in.bin"), "0x7FFF0"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(operations("erase"), 2);
    EXPECT_EQ(operations("program"), 32);
    std::vector<uint8_t> expected = pattern(0x100000);
    std::fill(expected.begin() + 0x70000, expected.begin() + 0x90000, 0xFF);
    EXPECT_TRUE(dump() == expected);
}

// The firmware's scratchpad programs a word per operation.
TEST_F(FlashSim, ScratchpadWritesWholeWords) {
    create("amd-1m", "23108");
    write_file(file("in.bin"), block32());
    RunOptions with_scratchpad;
    with_scratchpad.env = {"FWBURN_USE_SCRATCHPAD=0xf0c00"};
    const RunResult r = fwburn({"-d", "d", "-s", "wb", file("in.bin"), "0x7FFF0"}, with_scratchpad);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "Burning via SCRATCHPAD interface by addr 0xf0c00\n");
    EXPECT_EQ(operations("program"), 2 + 8);  // each sector's zeroed first word, then the data
    const std::vector<uint8_t> bits = dump();
    EXPECT_EQ(std::vector<uint8_t>(bits.begin() + 0x7FFF0, bits.begin() + 0x80010), block32());
}

// The AMD erase turns the sector's first word to zero before it erases, so an
// erase cut short never leaves that word's old content: cut during the
// zeroing, the erase has not begun and the word is already mostly zero.
TEST_F(FlashSim, EraseZeroesTheFirstWordBeforeErasing) {
    create("amd-1m", "23108");
    const std::vector<uint8_t> old = pattern(0x100000);
    load(old);
    vtsim({"fault", "d", "power-cut-after", "3"});
    const RunResult cut = fwburn({"-d", "d", "erase", "0x10000"});
    EXPECT_EQ(cut.status, 1);
    // The failed register access gives its reason.
    EXPECT_EQ(cut.out, "*** ERROR *** Erase sector failed: Input/output error\n");
    vtsim({"fault", "d", "power-on"});
    const std::vector<uint8_t> bits = dump();
    EXPECT_EQ(std::vector<uint8_t>(bits.begin() + 0x10000, bits.begin() + 0x10003), std::vector<uint8_t>(3, 0));
    EXPECT_TRUE(std::equal(bits.begin() + 0x10004, bits.begin() + 0x20000, old.begin() + 0x10004));
    EXPECT_EQ(operations("erase"), 0);
}

// The open fails on the busy gateway, and the clean-up still releases the
// semaphore and leaves the kind's registers as it promises: the parallel kind
// restores its GPIO lines, the serial kind releases its lines with 0xAAAA.
TEST_F(FlashSim, StuckGatewayEndsTheRunCleanly) {
    const struct {
        const char* chip;
        const char* dev_id;
        const char* out;
        uint32_t reg;
        const char* value;
    } cases[] = {
        {"amd-1m", "23108", "*** ERROR *** Can't open d: Flash gateway timeout: Write\n", 0xF008C, "0x00000005\n"},
        {"spi-1m", "25204", "*** ERROR *** Can't open d: Flash gateway timeout: Read id.\n", 0xF00EC, "0x0000aaaa\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        create(c.chip, c.dev_id);
        vtsim({"poke", "d", "0xF008C", "5"});
        vtsim({"fault", "d", "gateway-stuck", "on"});
        const RunResult r = fwburn({"-d", "d", "rw", "0"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(peek(0xF03FC), "0x00000000\n");
        EXPECT_EQ(peek(c.reg), c.value);
        vtsim({"remove", "d"});
    }
}

}  // namespace
