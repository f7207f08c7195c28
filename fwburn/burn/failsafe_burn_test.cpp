// The failsafe promise: a burn cut short by a power loss after any single flash
// operation leaves an image the adapter can boot from, and the next burn
// succeeds. Runs the burn in-process against a simulated adapter on a virtual
// clock, cutting the power after every operation in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "common/be_words.h"
#include "common/sleep.h"
#include "fwburn/burn/failsafe_burn.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/memory_source_test.h"
#include "fwburn/image/verify.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "tests/support/hca_image.h"
#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

struct Chip {
    const char* name;
    const char* dev_id;
    bool spi;
    uint32_t sector;
};

const Chip SPI_512K = {"spi-512k", "25204", true, 0x10000};
const Chip INTEL_4M = {"intel-4m", "23108", false, 0x20000};
const Chip AMD_1M = {"amd-1m", "23108", false, 0x10000};

// A firmware image of `sectors` sectors or less (a blank User Data section
// fills it out) with its own version and GUIDs.
std::vector<uint8_t> image_of(uint32_t sector, double sectors, uint16_t minor, uint16_t device_id = 23108) {
    HcaImageRecipe recipe;
    recipe.sector_size = sector;
    recipe.info = {info_format(), info_fw_version(1, minor, 0), info_device_id(device_id), info_psid("VT_0000000001")};
    recipe.guids = {0x0002C90100000000ull + minor * 0x10, 0x0002C90100000001ull + minor * 0x10,
                  0x0002C90100000002ull + minor * 0x10, 0x0002C90100000003ull + minor * 0x10};
    if (sectors > 1) {
        const uint32_t fill = uint32_t(sector * sectors) / 4;
        recipe.after_info.push_back(hca_section(8, std::vector<uint32_t>(fill, 0xFFFFFFFF)));
    }
    return build_hca_image(recipe).bytes;
}

class FailsafeBurnTest : public SimDirTest {
protected:
    void SetUp() override {
        SimDirTest::SetUp();
        set_clock(&clock_);
    }
    void TearDown() override {
        set_clock(nullptr);
        dev_.reset();
        SimDirTest::TearDown();
    }

    void create(const Chip& chip) {
        chip_ = chip;
        std::vector<std::string> args = {"create", "hca", "--dev-id", chip.dev_id, "--flash", chip.name};
        if (chip.spi) args.insert(args.end(), {"--flash-type", "spi"});
        vtsim(args);
        dev_ = std::make_unique<sim::Device>();
        ASSERT_TRUE(dev_->open(sim::device_file("hca"))) << dev_->err();
    }

    std::vector<uint8_t> flash() const {
        return std::vector<uint8_t>(dev_->flash(), dev_->flash() + dev_->flash_size());
    }
    void set_flash(const std::vector<uint8_t>& bytes) {
        dev_->power_on();
        memcpy(dev_->flash(), bytes.data(), bytes.size());
    }
    uint64_t operations() { return dev_->state().counters.program_ops + dev_->state().counters.erase_ops; }
    uint32_t word(uint32_t at) const { return get_be32(dev_->flash() + at); }
    bool signed_ps(int i) const { return word((i + 1) * chip_.sector + PS_SIGNATURE_OFFSET) == FAILSAFE_SIGNATURE; }
    void invalidate(int i) { put_be32(dev_->flash() + (i + 1) * chip_.sector + PS_SIGNATURE_OFFSET, 0); }

    // One run of the burner's failsafe burn, as a process would do it.
    bool burn(std::vector<uint8_t> image, bool single, std::string& error, bool shown = false) {
        MessageSink& out = shown ? MessageSink::standard() : MessageSink::silent();
        std::unique_ptr<FlashDevice> flash = detect_flash("hca", out);
        FlashOptions flash_options;
        flash_options.out = &out;
        if (!flash || !flash->open("hca", false, false, flash_options)) {
            error = flash ? flash->err() : "no flash";
            return false;
        }
        FailsafeOptions options;
        options.single_image = single;
        options.show_progress = false;
        options.questions.assume_yes = true;
        options.out = &out;
        LastError err;
        const bool ok = failsafe_burn(*flash, image, options, err);
        error = err.err();
        return ok;
    }

    // Every signed pointer sector must point to an image that verifies (the
    // adapter boots from the first signed one), and there must be one.
    ::testing::AssertionResult bootable() {
        MemorySource src(flash(), chip_.sector);
        int good = 0;
        for (int i = 0; i < 2; ++i) {
            if (!signed_ps(i)) continue;
            VerifyResult result;
            LastError err;
            if (!verify_pointed_image(src, (i + 1) * chip_.sector, "", result, err, VerifyOutput::silent()))
                return ::testing::AssertionFailure() << "signed pointer sector " << i << " is broken: " << err.err();
            ++good;
        }
        if (good == 0) return ::testing::AssertionFailure() << "no signed pointer sector";
        return ::testing::AssertionSuccess();
    }

    // The flash holds the new image and nothing else bootable (single mode),
    // or it twice (dual mode).
    void expect_updated(const std::vector<uint8_t>& image, bool single) {
        ASSERT_TRUE(bootable());
        MemorySource src(flash(), chip_.sector);
        ImageInfo info, wanted;
        LastError err;
        MemorySource image_src(image, chip_.sector);
        ASSERT_TRUE(read_image_record(src, info, err)) << err.err();
        ASSERT_TRUE(read_image_record(image_src, wanted, err)) << err.err();
        EXPECT_EQ(info.fw_version[1], wanted.fw_version[1]);
        EXPECT_EQ(info.guids[0], wanted.guids[0]);
        if (single) EXPECT_NE(signed_ps(0), signed_ps(1));
        else EXPECT_TRUE(signed_ps(0) && signed_ps(1));
    }

    VirtualClock clock_;
    Chip chip_{};
    std::unique_ptr<sim::Device> dev_;
};

enum class Start { BLANK_THEN_BURNT, PRIMARY, SECONDARY, BOTH };

struct SweepCase {
    const char* name;
    Start start;
    double old_sectors, new_sectors;  // image sizes
    const Chip* chip;
    int samples;  // cut points spread over the burn; 0 = every one
    // The last operations, cut after each in turn even in a sample: the
    // pointer sector written last, its signature and the invalidation after it.
    uint64_t tail = 64;
};

// A pointer sector programmed byte by byte with its erase, signature and the
// other sector's invalidation: fewer than 270 operations.
constexpr uint64_t BYTE_PROGRAMMING_TAIL = 320;

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

// The size pairs lead each mode down its different paths: burning beside the
// current image, copying it out of the way first, and repairing a lone image.
const SweepCase SWEEP[] = {
    {"BlankThenBurnt", Start::BLANK_THEN_BURNT, 0.5, 0.5, &SPI_512K, 0},
    {"PrimaryValidNewSmaller", Start::PRIMARY, 1.5, 0.5, &SPI_512K, 0},
    {"SecondaryValidNewFitsBelow", Start::SECONDARY, 0.5, 0.5, &SPI_512K, 0},
    {"SecondaryValidNewLarger", Start::SECONDARY, 0.5, 1.5, &SPI_512K, 0},
    {"BothValid", Start::BOTH, 1.5, 1.5, &SPI_512K, 0},
    {"IntelPrimaryValidNewSmaller", Start::PRIMARY, 1.5, 0.5, &INTEL_4M, 0},
    {"IntelSecondaryValidNewLarger", Start::SECONDARY, 0.5, 1.5, &INTEL_4M, 0},
    // Byte programming: thousands of operations; a spread of them, and each of
    // the last pointer sector write and signatures.
    {"AmdPrimaryValidNewSmaller", Start::PRIMARY, 1.5, 0.5, &AMD_1M, 60, BYTE_PROGRAMMING_TAIL},
    {"AmdSecondaryValidNewLarger", Start::SECONDARY, 0.5, 1.5, &AMD_1M, 60, BYTE_PROGRAMMING_TAIL},
};

class PowerCutSweep : public FailsafeBurnTest, public ::testing::WithParamInterface<std::tuple<SweepCase, bool>> {
protected:
    // Brings the flash into the starting state with the old image.
    void prepare(const SweepCase& c, const std::vector<uint8_t>& old_image) {
        std::string error;
        if (c.start == Start::BLANK_THEN_BURNT) {
            // Only the invariant sector: the burn's own harmless first install.
            std::vector<uint8_t> bytes = flash();
            std::copy(old_image.begin(), old_image.begin() + chip_.sector, bytes.begin());
            set_flash(bytes);
            ASSERT_TRUE(burn(old_image, true, error)) << error;
        } else {
            std::vector<uint8_t> bytes = flash();
            std::copy(old_image.begin(), old_image.end(), bytes.begin());
            set_flash(bytes);
        }
        if (c.start == Start::PRIMARY) invalidate(1);
        if (c.start == Start::SECONDARY) invalidate(0);
        ASSERT_TRUE(bootable());
    }
};

TEST_P(PowerCutSweep, EveryCutLeavesABootableFlashAndTheNextBurnSucceeds) {
    const auto& [c, single] = GetParam();
    create(*c.chip);
    const std::vector<uint8_t> old_image = image_of(chip_.sector, c.old_sectors, 1);
    const std::vector<uint8_t> new_image = image_of(chip_.sector, c.new_sectors, 2);
    prepare(c, old_image);
    if (HasFatalFailure()) return;
    const std::vector<uint8_t> before = flash();

    std::string error;
    const uint64_t ops_before = operations();
    ASSERT_TRUE(burn(new_image, single, error)) << error;
    const uint64_t total = operations() - ops_before;
    expect_updated(new_image, single);
    // A sample always takes the last operations: the signatures and invalidations.
    const uint64_t step = c.samples ? std::max<uint64_t>(1, total / c.samples) : 1;
    for (uint64_t cut = 0; cut < total; cut += (cut + step + c.tail < total ? step : 1)) {
        SCOPED_TRACE("power cut after " + std::to_string(cut) + " of " + std::to_string(total) + " operations");
        set_flash(before);
        dev_->arm_power_cut(int64_t(cut));
        EXPECT_FALSE(burn(new_image, single, error));
        dev_->power_on();
        ASSERT_TRUE(bootable());
        ASSERT_TRUE(burn(new_image, single, error)) << error;
        expect_updated(new_image, single);
        if (HasFailure()) return;
    }
}

std::string sweep_name(const ::testing::TestParamInfo<std::tuple<SweepCase, bool>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Single" : "Dual");
}

INSTANTIATE_TEST_SUITE_P(States, PowerCutSweep, ::testing::Combine(::testing::ValuesIn(SWEEP), ::testing::Bool()),
                         sweep_name);

}  // namespace

// Refusals of the failsafe burn itself: each comes before any flash write, with
// its log line and error text.
TEST_F(FailsafeBurnTest, RefusesBeforeWriting) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>& flash, HcaImage& image)> change;
        bool single;
        std::string log;
        std::string error;
    };
    const uint32_t s = SPI_512K.sector;
    const std::string read_is = "\nRead and verify Invariant Sector               - ";
    const std::string read_ps = "Read and verify PPS/SPS in flash               - ";
    const Case cases[] = {
        {"image smaller than three sectors", [&](auto&, HcaImage& image) { image.bytes.resize(3 * s - 4); }, true,
         "FAILED\n\n", "Image is too small."},
        {"flash without an invariant sector", [](auto& flash, HcaImage&) { put_be32(&flash[0x24], 0xFFFFFFFF); },
         true, read_is + "FAILED\n\n",
         "Flash has wrong signature in Invariant Sector (Expected 5a445a44, got ffffffff)."},
        {"image's primary pointer sector unsigned", [&](auto&, HcaImage& image) { image.set_word(s + 8, 0); }, true,
         read_is + "OK\n", "Bad image file given: signature in PPS is 0x00000000 (should be 0x5a445a44)"},
        {"image's secondary pointer sector unsigned",
         [&](auto&, HcaImage& image) { image.set_word(2 * s + 8, 0x5A445A45); }, true, read_is + "OK\n",
         "Bad image file given: signature in SPS is 0x5a445a45 (should be 0x5a445a44)"},
        {"dual images of two sizes",
         [&](auto&, HcaImage& image) {
             image.set_word(2 * s + 4, image.word(2 * s + 4) - 4);
             image.reseal_pointer_sector(2 * s);
         },
         false, read_is + "OK\n" + read_ps + "OK\n", "Invalid image: two FW images should be in a same size."},
    };
    HcaImageRecipe new_version;
    new_version.info = {info_fw_version(1, 9, 0)};
    create(SPI_512K);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = flash();
        const HcaImage old_image = build_hca_image();
        std::copy(old_image.bytes.begin(), old_image.bytes.end(), bytes.begin());
        HcaImage image = build_hca_image(new_version);
        c.change(bytes, image);
        set_flash(bytes);

        testing::internal::CaptureStdout();
        std::string error;
        const bool ok = burn(image.bytes, c.single, error, true);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(flash(), bytes);
    }
}

// An image file whose secondary copy lies further out than the burn puts it:
// the pointer sector written must point where the image really went.
TEST_F(FailsafeBurnTest, PointerSectorPointsWhereTheImageWasWritten) {
    create(SPI_512K);
    const uint32_t s = chip_.sector;
    HcaImage old_image = build_hca_image(HcaImageRecipe{});
    old_image.set_word(2 * s + PS_SIGNATURE_OFFSET, 0);
    std::vector<uint8_t> bytes = flash();
    std::copy(old_image.bytes.begin(), old_image.bytes.end(), bytes.begin());
    set_flash(bytes);

    HcaImageRecipe next;
    next.info = {info_fw_version(1, 9, 0)};
    HcaImage image = build_hca_image(next);
    const HcaPlacedImage& second = image.images[1];
    image.bytes.resize(5 * s + second.size, 0xFF);
    std::copy_n(image.bytes.begin() + second.start, second.size, image.bytes.begin() + 5 * s);
    image.set_word(2 * s + PS_START_OFFSET, 5 * s);
    image.reseal_pointer_sector(2 * s);

    std::string error;
    ASSERT_TRUE(burn(image.bytes, true, error)) << error;
    EXPECT_TRUE(bootable());
    EXPECT_TRUE(signed_ps(1));
    EXPECT_EQ(word(2 * s + PS_START_OFFSET), secondary_location(s, second.size));
}

// The lone valid image sits where its copy would go: copying it would destroy
// it midway, so the burn refuses before writing anything.
TEST_F(FailsafeBurnTest, NeverWritesOverTheImageItReliesOn) {
    create(SPI_512K);
    const uint32_t s = chip_.sector;
    HcaImage old_image = build_hca_image(HcaImageRecipe{});
    const HcaPlacedImage& second = old_image.images[1];
    std::vector<uint8_t> bytes = flash();
    std::copy(old_image.bytes.begin(), old_image.bytes.begin() + 3 * s, bytes.begin());
    std::copy_n(old_image.bytes.begin() + second.start, second.size, bytes.begin() + 3 * s + 0x80);
    put_be32(&bytes[2 * s + PS_START_OFFSET], 3 * s + 0x80);
    put_be32(&bytes[2 * s + PS_CRC_OFFSET], pointer_sector_crc(&bytes[2 * s]));
    put_be32(&bytes[s + PS_SIGNATURE_OFFSET], 0);
    set_flash(bytes);
    ASSERT_TRUE(bootable());

    std::string error;
    EXPECT_FALSE(burn(image_of(s, 0.5, 2), true, error));
    EXPECT_EQ(error, format_text("Can't write 0x%x bytes at 0x%x: they overlap the valid image at 0x%x (0x%x bytes) "
                                 "that the burn relies on.",
                                 second.size, 3 * s, 3 * s + 0x80, second.size));
    EXPECT_EQ(flash(), bytes);
}

// A sample of the cut points with the real program, the power cut and the
// power-on through vtsim, as a production engineer would rehearse it.
class PowerCutEndToEnd : public SimDirTest {
protected:
    uint64_t operations() {
        const RunResult info = run("vtsim", {"info", "hca"});
        uint64_t total = 0;
        for (const char* label : {"program operations: ", "erase operations: "}) {
            const size_t at = info.out.find(label);
            EXPECT_NE(at, std::string::npos) << info.out;
            if (at != std::string::npos) total += std::stoull(info.out.substr(at + strlen(label)));
        }
        return total;
    }
};

TEST_F(PowerCutEndToEnd, SampledCutsWithTheProgram) {
    vtsim({"create", "hca", "--dev-id", "25204", "--flash", "spi-2m", "--flash-type", "spi"});
    write_file(file("old.bin"), image_of(0x10000, 0.5, 1, 25204));
    write_file(file("new.bin"), image_of(0x10000, 0.5, 2, 25204));
    const std::vector<std::string> burn = {"-d", "hca", "-i", file("new.bin"), "-silent", "burn"};

    vtsim({"load", "hca", file("old.bin")});
    const uint64_t before = operations();
    const RunResult whole = run("fwburn", burn);
    ASSERT_EQ(whole.status, 0) << whole.out;
    const uint64_t total = operations() - before;

    for (uint64_t cut : {uint64_t(0), total / 4, total / 2, 3 * total / 4, total - 2, total - 1}) {
        SCOPED_TRACE("power cut after " + std::to_string(cut) + " of " + std::to_string(total) + " operations");
        vtsim({"load", "hca", file("old.bin")});
        vtsim({"fault", "hca", "power-cut-after", std::to_string(cut)});
        const RunResult cut_short = run("fwburn", burn);
        EXPECT_EQ(cut_short.status, 1);
        EXPECT_NE(cut_short.out.find("*** ERROR *** Flash access failed during burn: "), std::string::npos) << cut_short.out;
        vtsim({"fault", "hca", "power-on"});
        const RunResult verify = run("fwburn", {"-d", "hca", "verify"});
        EXPECT_EQ(verify.status, 0) << verify.out;
        const RunResult again = run("fwburn", burn);
        EXPECT_EQ(again.status, 0) << again.out;
        const RunResult query = run("fwburn", {"-d", "hca", "query"});
        EXPECT_NE(query.out.find("FW Version:      1.2.0\n"), std::string::npos) << query.out;
    }
}
