/*
 * Runs detect_flash against simulated adapters and checks the class, the port count and the exact
 * printed text for each device id and flash type. Each table row creates its own device, captures
 * standard output around the detection alone and is judged by the dynamic type of the result.
 */
#include <gtest/gtest.h>

#include "fwburn/flash/cfi_flash.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/flash/spi_flash.h"
#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

enum class Kind { NONE, CFI, SPI };

class FlashDetect : public SimDirTest {};

TEST_F(FlashDetect, KindAndPortsFollowTheDeviceId) {
    const struct {
        std::vector<std::string> create;  // after "create dev"
        Kind kind;
        // Compared only when a flash comes back, so the 0 in the NONE rows is never checked.
        int ports;
        std::string out;
    } cases[] = {
        {{"--dev-id", "23108", "--flash", "amd-4m"}, Kind::CFI, 2, ""},
        {{"--dev-id", "25208", "--flash", "intel-4m"}, Kind::CFI, 2, ""},
        {{"--dev-id", "24204", "--flash", "spi-1m", "--flash-type", "spi"}, Kind::SPI, 1, ""},
        {{"--dev-id", "25204", "--flash", "spi-4m", "--flash-type", "spi"}, Kind::SPI, 1, ""},
        {{"--dev-id", "25408"}, Kind::SPI, 2, ""},
        {{"--dev-id", "24204", "--flash-type", "lpc"}, Kind::NONE, 0, "*** ERROR *** flash of type LPC not supported.\n"},
        {{"--dev-id", "25204", "--flash-type", "xbus"}, Kind::NONE, 0, "*** ERROR *** flash of type XBUS not supported.\n"},
        {{"--dev-id", "24204", "--flash-type", "eeprom"},
         Kind::NONE, 0, "*** ERROR *** flash of type EEPROM not supported.\n"},
        {{"--dev-id", "25218"}, Kind::NONE, 0, "*** ERROR *** Device type 25218 not supported.\n"},
        {{"--dev-id", "65535"},
         Kind::NONE, 0,
         "*** ERROR *** Read a corrupted device id (0xffff). Probably HW/PCI access problem\n"
         "*** ERROR *** Device type 65535 not supported.\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row gets its own device, dev0, dev1 and so on, so one row's settings cannot reach
        // the next.
        const std::string name = "dev" + std::to_string(n++);
        std::vector<std::string> args = {"create", name};
        args.insert(args.end(), c.create.begin(), c.create.end());
        vtsim(args);
        testing::internal::CaptureStdout();
        std::unique_ptr<FlashDevice> flash = detect_flash(name.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << name;
        // A dynamic_cast of null gives null, so a refused device falls through both casts to NONE.
        const Kind kind = dynamic_cast<CfiFlash*>(flash.get())         ? Kind::CFI
                          : dynamic_cast<SerialSpiFlash*>(flash.get()) ? Kind::SPI
                                                                       : Kind::NONE;
        EXPECT_EQ(kind, c.kind) << name;
        if (flash) {
            EXPECT_EQ(flash->port_count(), c.ports) << name;
            // Detection reads through its own handle; the flash still has to be opened by the
            // caller.
            EXPECT_FALSE(flash->is_open()) << name;
        }
    }

    // This device was never created, so the open itself fails and the message ends with the
    // system's text for errno.
    testing::internal::CaptureStdout();
    EXPECT_EQ(detect_flash("nodev"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** ERROR *** Can't open nodev: No such file or directory\n");
}

}  // namespace
