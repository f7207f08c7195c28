// Serial flash discovery by electronic signatures, on a flash whose devices
// answer from a list built here.
#include "fwburn/flash/spi_flash.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fwburn;

namespace {

// Overrides bank selection and signature reading, so that the base class's probe runs without
// hardware: select_bank records each bank asked for, and read_signature answers for the bank
// selected last, or bank 0 before any selection.
class SignatureFlash : public SerialSpiFlash {
public:
    explicit SignatureFlash(std::vector<uint8_t> signatures) : signatures_(std::move(signatures)) {
        // Bank selection and probing want an open device.
        device_ = ScopedDevice(reinterpret_cast<DeviceHandle*>(&signatures_));
    }
    // device_ holds the address of a member and not an opened device, so it has to be let go here,
    // before the base class destroys it.
    ~SignatureFlash() override { device_.release(); }

    bool select_bank(uint32_t bank) override {
        selected.push_back(bank);
        return true;
    }
    bool read_signature(uint8_t instruction, uint8_t& signature) override {
        EXPECT_EQ(instruction, 0xAB);
        const uint32_t bank = selected.empty() ? 0 : selected.back();
        // A bank beyond the list reads 0xFF, just like a listed bank without a device, so the
        // short lists below need no trailing entries.
        signature = bank < signatures_.size() ? signatures_[bank] : 0xFF;
        return true;
    }

    std::vector<uint32_t> selected;

private:
    std::vector<uint8_t> signatures_;
};

TEST(SpiProbe, DevicesFoundBySignature) {
    const struct {
        // One signature per bank, from bank 0 up. Two 0x13 devices of 0x100000 bytes make
        // 0x200000, while {0x10, 0xFF, 0x10} stays at one device's 0x20000, since a device behind
        // a silent bank is not counted.
        std::vector<uint8_t> signatures;
        uint32_t total;     // 0 when the probe fails
        uint32_t address;   // an address and the bank it must select
        uint32_t bank;
        const char* error;
    } cases[] = {
        {{0x13, 0x13, 0xFF, 0xFF}, 0x200000, 0x100000, 1, nullptr},
        {{0x13, 0x13, 0xFF, 0xFF}, 0x200000, 0x0FFFFC, 0, nullptr},
        {{0x15, 0x15, 0x15, 0x15}, 0x1000000, 0xC00000, 3, nullptr},
        {{0x10, 0xFF, 0x10}, 0x20000, 0x1FFFC, 0, nullptr},
        {{0x13, 0x14}, 0, 0, 0,
         "SPI flash #1 of size 0x200000 bytes differs in size from SPI flash #0 of size 0x100000 bytes. All flash "
         "devices must be of the same size."},
        {{0x00}, 0, 0, 0,
         "Unexpected SPI electronic signature value (0x 0) when detecting flash size. Flash #0 my be defected."},
        {{0x12, 0x16}, 0, 0, 0,
         "Unexpected SPI electronic signature value (0x16) when detecting flash size. Flash #1 my be defected."},
        // No device at all: not a flash of some default size.
        {{0xFF}, 0, 0, 0, "No SPI flash device answers: bank 0 gives no electronic signature."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first signature 0x" << std::hex << int(c.signatures[0]) << ", address 0x"
                                        << c.address);
        SignatureFlash flash(c.signatures);
        const bool ok = flash.probe_flash();
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_STREQ(flash.err(), c.error);
            continue;
        }
        ASSERT_TRUE(ok) << flash.err();
        EXPECT_EQ(flash.get_size(), c.total);
        EXPECT_EQ(flash.get_sector_size(), 0x10000u);
        EXPECT_EQ(flash.geometry().write_buffer_size, 16u);
        // The probe selects banks too; dropping those leaves only what set_bank_for does. With
        // four devices of 0x400000 bytes, address 0xC00000 must select bank 3, and just once.
        flash.selected.clear();
        ASSERT_TRUE(flash.set_bank_for(c.address));
        EXPECT_EQ(flash.selected, std::vector<uint32_t>{c.bank});
    }
}

}  // namespace
