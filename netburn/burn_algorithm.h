// The burn algorithms: they write an FwImage into all active devices of a
// RomInterface at once and keep each device's own identity (GUIDs, board
// serial number, vendor data) in what they burn.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "netburn/fw_image.h"
#include "netburn/rom_interface.h"

// The spinner line of a long step: "\r", spinner, label, percentage or OK.
class BurnProgress {
public:
    BurnProgress(std::string label, uint64_t total);
    void advance(uint64_t bytes);
    void done();

private:
    void show(bool complete);
    std::string label_;
    uint64_t total_;
    uint64_t done_ = 0;
    unsigned spin_ = 0;
};

class BurnAlgorithm {
public:
    explicit BurnAlgorithm(RomInterface& rom) : rom_(rom) {}
    virtual ~BurnAlgorithm() = default;
    virtual const char* Name() const = 0;
    virtual void Burn(FwImage& image) = 0;
    // The system CRC over a byte range read as big-endian words, as a big-endian word.
    virtual std::vector<uint8_t> Crc(const uint8_t* bytes, uint32_t length) const;
    // Burns a section's bytes at an address (its own, or shifted into another
    // copy) with the replacements of its range: the fields and CRC words go out
    // as 0xFF, then each device gets its own values.
    virtual void BurnSection(const FwImage& image, uint32_t from, const std::vector<uint8_t>& bytes, uint32_t to);
    // The per-device pass of BurnSection on the filled copy; what each device
    // got is read back whole.
    virtual void FillDeviceFields(const FwImage& image, uint32_t from, const std::vector<uint8_t>& bytes, uint32_t to);
    // Check only: Burn reads and reports per device what it would do, and writes nothing.
    void SetCheckOnly(bool check_only) { check_only_ = check_only; }

protected:
    RomInterface& rom_;
    bool check_only_ = false;
};

class GenericBurn : public BurnAlgorithm {
public:
    using BurnAlgorithm::BurnAlgorithm;
    const char* Name() const override { return "GenericBurn"; }
    void Burn(FwImage& image) override;
};

class VT23108FailsafeBurn : public BurnAlgorithm {
public:
    VT23108FailsafeBurn(RomInterface& rom, bool update_invariant = true, bool ignore_invariant = false)
        : BurnAlgorithm(rom), update_invariant_(update_invariant), ignore_invariant_(ignore_invariant) {}
    const char* Name() const override { return "VT23108FailsafeBurn"; }
    void Burn(FwImage& image) override;

private:
    // Drops the devices whose flash cannot hold the new copies.
    void CheckFlashSizes(const FwImage& image);
    void CheckInvariant(const FwImage& image, uint32_t sector);
    void MoveImage(uint64_t guid, const FwImage& image, uint32_t sector);
    void BurnCopy(const FwImage& image, int copy);

    bool update_invariant_;
    bool ignore_invariant_;
    std::map<uint64_t, uint32_t> flash_sizes_;
};

class VT47396FailsafeBurn : public BurnAlgorithm {
public:
    VT47396FailsafeBurn(RomInterface& rom, bool check_only) : BurnAlgorithm(rom) { SetCheckOnly(check_only); }
    const char* Name() const override { return "VT47396FailsafeBurn"; }
    void Burn(FwImage& image) override;

private:
    void BurnCopy(FwImage& image, int copy);
};

// The algorithm for an image's device type and the failsafe setting; raises
// "Bad device type." for a type it does not know.
std::unique_ptr<BurnAlgorithm> SelectBurnAlgorithm(RomInterface& rom, int device_type, bool failsafe, bool check_only);
