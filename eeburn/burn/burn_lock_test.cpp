// One burner at a time on a switch: a burn holds the switch from its first
// check to its last write, and every other writer through the device layer
// (another eeburn, the fabric server's EEPROM requests) is told who holds it.
#include <unistd.h>

#include "eeburn/device/eeburn_test_fixture.h"
#include "eeburn/burn/switch_burner.h"

using namespace eeburn;

namespace {

const std::vector<SwitchEeprom> EEPROMS = {{0x50, 0x8000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x53, 0x8000}};
constexpr uint32_t FX3 = 0x00015000;

class BurnLock : public SwitchTest {};

TEST_F(BurnLock, ASecondWriterIsRefusedWhileABurnHoldsTheSwitch) {
    make_switch("sw", EEPROMS, false, FX3);
    SwitchImageRecipe r;
    r.eeproms = EEPROMS;
    load("sw", build_switch_image(r), true);
    r.main_code[0] = 0x0E10E10E;
    write_text(file("new.img"), switch_image_text(build_switch_image(r), true));

    Eeprom holder;
    ASSERT_TRUE(holder.open("sw"));
    ASSERT_TRUE(holder.lock()) << holder.err();
    const std::string held = "Device sw is being burnt by process " + std::to_string(getpid()) +
                             " on this host. Try again when that burn has ended.";

    Eeprom second;
    ASSERT_TRUE(second.open("sw"));
    ASSERT_TRUE(second.InitImageAddressesFromFx3(0x6C));
    EepromImageFile f;
    ASSERT_TRUE(f.open(file("new.img").c_str())) << f.err();
    FILE* out = fopen("/dev/null", "w");
    SwitchBurner burner(true, out);
    const uint64_t writes = device("sw")->state().counters.program_ops;
    EXPECT_FALSE(burner.burn(second, f, {}, true));
    EXPECT_EQ(burner.err_text(), held);
    EXPECT_FALSE(burner.burnBlock(second, f));
    EXPECT_EQ(burner.err_text(), held);
    // A raw write, as the fabric server makes them, is held off too.
    EXPECT_FALSE(second.write(0x53, 0, {1, 2, 3, 4}));
    EXPECT_EQ(second.err_text(), held);
    EXPECT_EQ(device("sw")->state().counters.program_ops, writes);

    holder.close();
    EXPECT_TRUE(burner.burn(second, f, {}, true)) << burner.err();
    fclose(out);
}

}  // namespace
