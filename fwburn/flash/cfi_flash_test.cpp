// The CFI query and its checks, on a flash that answers every read from a
// query table built here, so that each malformed table is one line of a case.
#include "fwburn/flash/cfi_flash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

// CFI address -> byte of a 4 MB AMD-style part with 64 x 64 KB sectors.
std::map<uint32_t, uint8_t> amd_table() {
    // Addresses not listed read as 0, which leaves out the write buffer, the chip erase and the
    // Vpp range. The size exponent 0x16 gives 4 MB, matching 0x3F + 1 sectors of 0x0100 * 256
    // bytes.
    std::map<uint32_t, uint8_t> t = {
        {0x00, 0x01}, {0x01, 0x7E}, {0x10, 'Q'},  {0x11, 'R'},  {0x12, 'Y'},  {0x13, 0x02}, {0x15, 0x40},
        {0x1B, 0x27}, {0x1C, 0x36}, {0x1F, 0x04}, {0x21, 0x0A}, {0x23, 0x05}, {0x25, 0x04}, {0x27, 0x16},
        {0x2C, 0x01}, {0x2D, 0x3F}, {0x30, 0x01},
        // "PRI" 1.3; the high nibbles must not reach the fields.
        {0x40, 'P'},  {0x41, 'R'},  {0x42, 'I'},  {0x43, '1'},  {0x44, '3'},  {0x45, 0x00}, {0x46, 0x12},
        {0x47, 0x01}, {0x48, 0x01}, {0x49, 0x04}, {0x4A, 0x00}, {0x4B, 0x00}, {0x4C, 0x01},
    };
    return t;
}

// A parallel flash whose reads come from a query table laid out at a stride;
// bytes between the strided ones read 0, as the high half of an x16 word.
class QueryTableFlash : public CfiFlash {
public:
    // Table addresses are multiplied by the stride, so at stride 2 the 'Q' of address 0x10 lands
    // at 0x20. at() throws if a case places a byte outside the 4096-byte image.
    QueryTableFlash(const std::map<uint32_t, uint8_t>& table, uint32_t stride) : image_(4096, 0) {
        for (const auto& [address, byte] : table) image_.at(address * stride) = byte;
        // Reads go through the common code, which wants an open device.
        device_ = ScopedDevice(reinterpret_cast<DeviceHandle*>(&image_));
    }
    // The handle is really the address of image_, so it must be given up here, before the base
    // class could close it as a device.
    ~QueryTableFlash() override { device_.release(); }

    // Copies the bytes in flash order, as the real read4 delivers them. The bounds check turns a
    // stray read into a failed probe with its own text.
    bool read4(uint32_t address, uint32_t* word) override {
        if (address + 4 > image_.size()) return fail("read beyond the table at 0x%x", address);
        memcpy(word, image_.data() + address, 4);
        return true;
    }
    // Commands are accepted and dropped: the image answers as if in query mode from the start, and
    // the bank makes no difference.
    bool write_cycle(uint32_t, uint8_t) override { return true; }
    bool select_bank(uint32_t) override { return true; }

private:
    std::vector<uint8_t> image_;
};

struct QueryCase {
    const char* name;
    uint32_t stride;
    // Edits a fresh copy of the good table by CFI address, before the stride is applied.
    std::function<void(std::map<uint32_t, uint8_t>&)> change;
    const char* error;  // nullptr: probe succeeds
};

TEST(CfiQuery, ChecksOfTheTable) {
    // The two extended-table cases sit just past the 1024-byte buffer. At stride 1 a table at
    // 0x3F4 has its last byte at 0x400, so 1025 bytes would be needed; at stride 2 one at 0x1F8
    // needs 2 * (0x1F8 + 12) + 1 = 1033. A write buffer exponent of 6 means 64 bytes and is
    // refused, while 5 means 32, exactly the limit.
    const QueryCase cases[] = {
        {"byte-wide", 1, [](auto&) {}, nullptr},
        {"x16 answering on every second byte", 2, [](auto&) {}, nullptr},
        {"no QRY anywhere", 1, [](auto& t) { t[0x11] = 'X'; }, "Failed CFI query"},
        {"no PRI", 1, [](auto& t) { t[0x42] = 'X'; }, "Bad primary table address in CFI query"},
        {"extended table ending at the buffer's end", 1,
         [](auto& t) { t[0x15] = 0xF4, t[0x16] = 0x03; }, "Primary extended query larger than TOTAL_QUERY_SIZE (1024)"},
        {"extended table beyond the buffer at stride 2", 2,
         [](auto& t) { t[0x15] = 0xF8, t[0x16] = 0x01; }, "Primary extended query larger than TOTAL_QUERY_SIZE (1024)"},
        {"nine regions", 1, [](auto& t) { t[0x2C] = 9; },
         "Device reports 9 erase block regions - at most 8 are supported by this tool"},
        {"64-byte write buffer", 1, [](auto& t) { t[0x2A] = 6; },
         "Device write buffer(64) is larger than the supported size(32)."},
        {"two sector sizes", 1,
         [](auto& t) { t[0x2C] = 2, t[0x31] = 0x07, t[0x33] = 0x20; },
         "Device has more than one sector size - not supported by this tool"},
        {"bottom boot block", 1,
         [](auto& t) {
             // Region 0 becomes 8 sectors of 0x20 * 256 = 8 KB, 64 KB together. The high size byte
             // has to be cleared, as the base table sets it to 1.
             t[0x2C] = 2, t[0x2D] = 7, t[0x2F] = 0x20, t[0x30] = 0;
             // Region 1 becomes 63 sectors of 64 KB, so that both regions still add up to 4 MB.
             t[0x31] = 62, t[0x33] = 0, t[0x34] = 1;
         },
         nullptr},
        {"unknown command set", 1, [](auto& t) { t[0x13] = 3; }, "Unknown CFI command set (3)"},
        {"Intel without buffer", 1, [](auto& t) { t[0x13] = 1; }, nullptr},
        {"Intel with 32-byte buffer", 1, [](auto& t) { t[0x13] = 1, t[0x2A] = 5; }, nullptr},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that one case's change does not reach the next.
        auto table = amd_table();
        c.change(table);
        QueryTableFlash flash(table, c.stride);
        // A failed signature check prints the bytes it received; the capture keeps that out of the
        // test log, and another test checks the text.
        testing::internal::CaptureStdout();
        const bool ok = flash.probe_flash();
        testing::internal::GetCapturedStdout();
        // The whole message is compared, numbers included, so a probe that fails at a different
        // check than the intended one does not pass.
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_STREQ(flash.err(), c.error);
        } else {
            EXPECT_TRUE(ok) << flash.err();
        }
    }
}

// The same table must give the same record whether its bytes are adjacent or on every second
// address.
TEST(CfiQuery, RecordFieldsAtBothStrides) {
    for (uint32_t stride : {1u, 2u}) {
        QueryTableFlash flash(amd_table(), stride);
        ASSERT_TRUE(flash.probe_flash()) << flash.err();
        const CfiRecord& r = flash.cfi();
        EXPECT_EQ(r.manufacturer_id, 0x01);
        EXPECT_EQ(r.device_id, 0x7E);
        EXPECT_EQ(r.primary_table, 0x40);
        EXPECT_FLOAT_EQ(r.vcc_min, 2.7f);
        EXPECT_FLOAT_EQ(r.vcc_max, 3.6f);
        // 2^4 = 16 us typical; the maximum is 16 * 2^5 = 512 us. For the block erase, 2^10 = 1024
        // ms times 2^4 gives 16384 ms.
        EXPECT_EQ(r.typical_write_timeout, 16u);
        EXPECT_EQ(r.max_write_timeout, 512u);
        EXPECT_EQ(r.max_block_erase_timeout, 16384u);
        // Address 0x20 is absent from the table and reads 0, which must stay 0 and not become 2^0
        // = 1.
        EXPECT_EQ(r.typical_buffer_timeout, 0u);
        EXPECT_EQ(r.max_chip_erase_timeout, 0u);
        // 2^0x16, that is 2^22 bytes.
        EXPECT_EQ(flash.geometry().total_size, 0x400000u);
        EXPECT_EQ(flash.geometry().command_set, 2);
        ASSERT_EQ(flash.geometry().region_count, 1);
        EXPECT_EQ(flash.geometry().regions[0].sector_count, 64u);
        EXPECT_EQ(flash.geometry().regions[0].sector_mask, 0xFFFF0000u);
        // The table holds 0x12 here; the high nibble is dropped.
        EXPECT_EQ(r.erase_suspend, 2);
        EXPECT_EQ(r.page_mode, 1);  // the last extended byte, at table + 12
    }
}

TEST(CfiQuery, FailedQueryShowsWhatWasRead) {
    auto table = amd_table();
    // The signature is compared exactly, so a lower-case letter is enough to fail it at both
    // strides.
    table[0x10] = 'q';
    QueryTableFlash flash(table, 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(flash.probe_flash());
    // The second line is empty because the byte at 0x20 is 0, which ends the string before the
    // nonzero bytes behind it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Received CFI query from addr 0x10: [qRY]\n"
              " Received CFI query from addr 0x20: []\n");
}

TEST(CfiReport, ParallelFlash) {
    QueryTableFlash flash(amd_table(), 1);
    ASSERT_TRUE(flash.probe_flash());
    // Compared as one text, so a change in padding, order or wording shows up. The versions appear
    // as 31 and 33 because the table stores the characters '1' and '3', and sector sizes are in
    // hex while their number is decimal.
    EXPECT_EQ(format_cfi(flash.cfi()),
              "\n"
              "CFI Query String Read:                             [QRY]\n"
              "Primary table address at offset:                   [0x40] hex.\n"
              "Manufacturer ID, Device ID:                        [0x01,0x7e] hex.\n"
              "Command set:                                       [0x0002] hex.\n"
              "Write buffer:                                      [0] bytes\n"
              "\n----Voltage and Signal Timing Parameters-------------------\n"
              "Vcc operating voltage:                             [2.700] to [3.600] Volts\n"
              "Vpp operating voltage:                             Device does not support Vpp voltage.\n"
              "Typical timeout for single write (micro-sec):      [      16]us\n"
              "Typical timeout for buffer write (micro-sec):      Buffer writes not supported in this device.\n"
              "Typical timeout for block erase (milli-sec):       [    1024]ms\n"
              "Typical timeout for chip erase (milli-sec):        Not supported in this device.\n"
              "Maximum timeout for single write (micro-sec) :     [     512]us\n"
              "Maximum timeout for buffer write (micro-sec) :     Not supported in this device.\n"
              "Maximum timeout for block erase (milli-sec) :      [   16384]ms\n"
              "Maximum timeout for chip erase (milli-sec) :       Not supported in this device.\n"
              "\n----Sector Organization Parameters-------------------\n\n"
              "Device size:                                       [ 4194304] bytes, or [32] Mbit\n"
              "Number of erase block regions:                     1\n"
              "  Size:[   10000] bytes, Mask [ffff0000], [Number:[  64]\n"
              "\n----Primary Vendor-Specific Extended Parameters----\n\n"
              "CFI Extended String Read:                          [PRI]\n"
              "Major version:                                     [ 31]\n"
              "Minor version:                                     [ 33]\n"
              "Sensitive Unlock:                                  [  0]\n"
              "Erase Suspend:                                     [  2]\n"
              "Sector Protect:                                    [  1]\n"
              "Temporary Sector Unprotect:                        [  1]\n"
              "Protection Scheme:                                 [  4]\n"
              "Is simultaneous? :                                 [  0]\n"
              "Is Burst capable? :                                [  0]\n"
              "Is Page capable? :                                 [  1]\n"
              "Done.\n\n");
}

TEST(CfiReport, SerialFlashShowsItsGeometryOnly) {
    FlashGeometry g;
    g.region_count = 1;
    // Size, count, mask: 32 sectors of 64 KB make up the 2 MB set as the total size below, printed
    // as 16 Mbit.
    g.regions[0] = {0x10000, 32, 0xFFFF0000};
    g.write_buffer_size = 16;
    g.total_size = 0x200000;
    const std::string out = format_cfi(record_from_geometry(g));
    // Fields that exist only in a CFI table come out as empty strings and zeros, while the write
    // buffer size is carried over from the geometry.
    const std::string head =
              "\n"
              "CFI Query String Read:                             []\n"
              "Primary table address at offset:                   [0x 0] hex.\n"
              "Manufacturer ID, Device ID:                        [0x00,0x00] hex.\n"
              "Command set:                                       [0x0000] hex.\n"
              "Write buffer:                                      [16] bytes\n";
    EXPECT_EQ(out.substr(0, head.size()), head);
    // Both values are zero, but the single write row prints it and the buffer row has a text in
    // its place. That text appears although this geometry has a 16-byte buffer, since it depends
    // on the timeout alone.
    EXPECT_NE(out.find("Typical timeout for single write (micro-sec):      [       0]us\n"
                       "Typical timeout for buffer write (micro-sec):      Buffer writes not supported in this device.\n"),
              std::string::npos);
    EXPECT_NE(out.find("[ 2097152] bytes, or [16] Mbit\n"
                       "Number of erase block regions:                     1\n"
                       "  Size:[   10000] bytes, Mask [ffff0000], [Number:[  32]\n"),
              std::string::npos);
    EXPECT_NE(out.find("CFI Extended String Read:                          []\n"), std::string::npos);
}

TEST(CfiFlashCreation, ScratchpadFromTheOptions) {
    // The value is parsed with C prefixes: "0100" is octal and gives 0x40. Trailing letters make
    // "12ab" invalid, which is reported and leaves the scratchpad off; a null value prints
    // nothing.
    const struct {
        const char* value;
        const char* printed;
        bool enabled;
    } cases[] = {
        {"0x3f000", "Burning via SCRATCHPAD interface by addr 0x3f000\n", true},
        {"0100", "Burning via SCRATCHPAD interface by addr 0x40\n", true},
        {"12ab", "Invalid FWBURN_USE_SCRATCHPAD syntax (12ab). Must be integer.", false},
        {nullptr, "", false},
    };
    for (const auto& c : cases) {
        FlashOptions options;
        options.scratchpad = c.value;
        testing::internal::CaptureStdout();
        CfiFlash flash;
        // Said before the device is opened, whether or not it can be.
        EXPECT_FALSE(flash.open("nodevice", false, false, options));
        // Pushes out text still held in the stdio buffer, so that the capture contains it.
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        // The setting outlasts the failed open, as it was made before the device was tried.
        EXPECT_EQ(flash.scratchpad_enabled(), c.enabled);
    }
}

// Runs against a simulated device, since this case needs the real register path and not a table of
// answers.
class CfiFlashOnSim : public SimDirTest {};

// A scratchpad that never reports completion ends the write with its own
// text instead of polling forever.
TEST_F(CfiFlashOnSim, ScratchpadThatNeverFinishes) {
    vtsim({"create", "d", "--dev-id", "23108", "--flash", "amd-1m"});
    FlashOptions options;
    options.scratchpad = "0xf0c00";
    // Keeps the scratchpad announcement out of the test's output; the message itself is checked in
    // the test above.
    options.out = &MessageSink::silent();
    CfiFlash flash;
    ASSERT_TRUE(flash.open("d", false, false, options)) << flash.err();
    // Switched on after the open has succeeded, so that the probe runs undisturbed and the write
    // is what meets the fault.
    vtsim({"fault", "d", "gateway-stuck", "on"});
    const uint8_t word[4] = {1, 2, 3, 4};
    // Called with no_erase set, so the expected failure is that of programming and not of a sector
    // erase. The address lies in bank 1, at offset 0x10.
    EXPECT_FALSE(flash.write(0x80010, word, 4, true, false));
    // The text names the full flash address, not the offset within the bank.
    EXPECT_STREQ(flash.err(), "Flash write error - scratchpad write at 0x80010 did not complete.");
}

}  // namespace
