// The failsafe promise: a power cut after any EEPROM page write of a failsafe
// burn leaves at least one copy that reads as a whole valid image (the old or
// the new one, never a mix), and the next burn succeeds.
#include <cstring>

#include "common/be_words.h"

#include "eeburn/device/eeburn_test_fixture.h"
#include "eeburn/burn/switch_burner.h"

using namespace eeburn;

namespace {

enum class Start { BOTH_VALID, ONLY_PRIMARY, ONLY_SECONDARY };

const std::vector<SwitchEeprom> EEPROMS = {{0x50, 0x8000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x53, 0x8000}};
// The FX3 register naming 0x50 as the primary and 0x52 as the secondary EEPROM.
constexpr uint32_t FX3 = 0x00015000;

SwitchImage image_with_code(uint32_t code) {
    SwitchImageRecipe r;
    r.eeproms = EEPROMS;
    r.main_code[0] = code;
    return build_switch_image(r);
}

class FailsafeSweep : public SwitchTest, public ::testing::WithParamInterface<Start> {
protected:
    void SetUp() override {
        SwitchTest::SetUp();
        make_switch("sw", EEPROMS, false, FX3);
        const SwitchImage old_image = image_with_code(0x01D01D01);
        load("sw", old_image, true);
        auto d = device("sw");
        const Start start = GetParam();
        if (start == Start::ONLY_PRIMARY) memset(d->eeprom(2), 0xFF, 0x8000);
        if (start == Start::ONLY_SECONDARY) memset(d->eeprom(0), 0xFF, 0x8000);
        for (int i = 0; i < 4; ++i) initial_.emplace_back(d->eeprom(i), d->eeprom(i) + 0x8000);
        write_text(file("new.img"), switch_image_text(image_with_code(0x0E10E10E), true));
    }

    void restore() {
        auto d = device("sw");
        d->power_on();
        for (int i = 0; i < 4; ++i) memcpy(d->eeprom(i), initial_[i].data(), 0x8000);
    }

    // One failsafe burn of the new image; true when it succeeded.
    bool burn(std::string* error = nullptr) {
        Eeprom e;
        EXPECT_TRUE(e.open("sw"));
        EXPECT_TRUE(e.InitImageAddressesFromFx3(0x6C));
        EepromImageFile f;
        EXPECT_TRUE(f.open(file("new.img").c_str())) << f.err();
        FILE* out = fopen("/dev/null", "w");
        SwitchBurner burner(true, out);
        const bool ok = burner.burn(e, f, {}, true);
        fclose(out);
        if (error) *error = burner.err_text();
        return ok;
    }

    // The main code word of a copy that scans whole, 0 when it does not.
    uint32_t valid_copy(uint8_t address) {
        Eeprom e;
        EXPECT_TRUE(e.open("sw"));
        EepromImage image;
        LastError err;
        if (!scan(e, address, image, nullptr, false, err)) return 0;
        for (const EepromSection& s : image.sections)
            if (s.type == 97) return get_be32(s.bytes.data() + 12);
        return 0;
    }

    uint64_t page_writes() { return device("sw")->state().counters.program_ops; }

    std::vector<std::vector<uint8_t>> initial_;
};

TEST_P(FailsafeSweep, EveryCutLeavesAValidCopyAndTheNextBurnSucceeds) {
    const uint64_t before = page_writes();
    ASSERT_TRUE(burn());
    const uint64_t writes = page_writes() - before;
    ASSERT_GT(writes, 20u);
    for (uint64_t cut = 0; cut < writes; ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " page writes");
        restore();
        device("sw")->arm_power_cut(int64_t(cut));
        std::string error;
        // The last write is the PLL word, too short for a cut to leave it partial.
        const bool reported = burn(&error);
        device("sw")->power_on();
        const uint32_t primary = valid_copy(0x50), secondary = valid_copy(0x52);
        EXPECT_TRUE(primary != 0 || secondary != 0);
        if (reported) {
            EXPECT_TRUE(primary == 0x0E10E10E && secondary == 0x0E10E10E);
        }
        for (uint32_t code : {primary, secondary}) EXPECT_TRUE(code == 0 || code == 0x01D01D01 || code == 0x0E10E10E);
        ASSERT_TRUE(burn(&error)) << error;
        EXPECT_EQ(valid_copy(0x50), 0x0E10E10Eu);
        EXPECT_EQ(valid_copy(0x52), 0x0E10E10Eu);
    }
}

INSTANTIATE_TEST_SUITE_P(States, FailsafeSweep,
                         ::testing::Values(Start::BOTH_VALID, Start::ONLY_PRIMARY, Start::ONLY_SECONDARY),
                         [](const auto& info) {
                             switch (info.param) {
                             case Start::BOTH_VALID: return "BothValid";
                             case Start::ONLY_PRIMARY: return "OnlyPrimaryValid";
                             default: return "OnlySecondaryValid";
                             }
                         });

}  // namespace
