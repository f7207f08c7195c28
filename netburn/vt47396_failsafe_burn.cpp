/*
 * Burns both image copies of a switch in turn, so that each ends up with the new image. Burn tells
 * a valid copy by the byte sum of its PLL words and picks the order per device group. BurnCopy
 * writes a copy with one PLL byte altered, then puts the right first word in as its last step.
 * Both work on the same image object, which BurnCopy changes for a while and puts back.
 */
#include <cstdio>
#include <numeric>

#include "netburn/burn_algorithm.h"
#include "korva/korva_error.h"
#include "netburn/messages.h"

#define KORVA_UNIT "burnalgorithm"

namespace {

// The boot section's first bytes: the PLL words, whose bytes sum to this when valid.
constexpr uint32_t PLL_BYTES = 16;
constexpr uint8_t PLL_SUM = 0xAB;
// Byte 7 of the first copy's PLL words set to 1 marks that copy as not bootable.
constexpr uint32_t FIRST_COPY_MARK_BYTE = 7;
// Added to the fourth byte of a copy while it is written, so that it fails the sum.
constexpr uint8_t INVALIDATE_ADD = 10;

// The sum is cut to its low byte, so a total of 0x2AB is valid too. Fewer than 16 bytes count as
// invalid.
bool pll_valid(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= PLL_BYTES && uint8_t(std::accumulate(bytes.begin(), bytes.begin() + PLL_BYTES, 0)) == PLL_SUM;
}

}  // namespace

void VT47396FailsafeBurn::Burn(FwImage& image) {
    const GuidSet second_valid = rom_.ReadCheck(image.ImageAddr(1), PLL_BYTES, pll_valid);
    const GuidSet first_valid = rom_.ReadCheck(image.ImageAddr(0), PLL_BYTES, [](const std::vector<uint8_t>& b) {
        return pll_valid(b) && b[FIRST_COPY_MARK_BYTE] != 1;
    });
    const size_t total = rom_.ActiveDevices().size();
    GuidSet both, first_only, second_only, none;
    for (uint64_t guid : rom_.ActiveDevices()) {
        const bool f = first_valid.count(guid), s = second_valid.count(guid);
        (f && s ? both : f ? first_only : s ? second_only : none).insert(guid);
    }
    if (none.size() == total) KORVA_FAIL(netburn_msg::ERR_ALL_CANT_FAILSAFE);
    for (uint64_t guid : none) rom_.DeviceError(guid, netburn_msg::TXT_SWITCH_BOTH_INVALID);
    printf(netburn_msg::SW_TOTAL, total);
    printf(netburn_msg::SW_BOTH, both.size());
    printf(netburn_msg::SW_FIRST, first_only.size());
    printf(netburn_msg::SW_SECOND, second_only.size());
    if (check_only_) return;

    // Devices whose second copy is valid get the first copy written first, the rest the second.
    // The copy relied on is thus rewritten after the other one is complete.
    GuidSet second_ok = both;
    second_ok.insert(second_only.begin(), second_only.end());
    for (const auto& [group, order] : {std::pair{&second_ok, 0}, std::pair{&first_only, 1}}) {
        GuidSet alive;
        for (uint64_t guid : *group)
            if (rom_.ActiveDevices().count(guid)) alive.insert(guid);
        if (alive.empty()) continue;
        rom_.SetActiveGroup(alive);
        try {
            BurnCopy(image, order);
            BurnCopy(image, 1 - order);
        } catch (...) {
            rom_.RestoreActive();
            throw;
        }
        rom_.RestoreActive();
    }
}

void VT47396FailsafeBurn::BurnCopy(FwImage& image, int copy) {
    const char* name = copy == 0 ? netburn_msg::COPY_FIRST : netburn_msg::COPY_SECOND;
    const std::vector<uint32_t> sectors = image.FirstImageSectors();
    // A reference into the caller's image, which the next BurnCopy call uses again, so the change
    // below must be undone on both ways out.
    FwSection& first = image.Section(sectors.front());
    const std::vector<uint8_t> saved(first.bytes.begin(), first.bytes.begin() + std::min<size_t>(4, first.bytes.size()));
    // A valid sum of 0xAB becomes 0xB5, even if the byte itself wraps, so a half-written copy
    // fails pll_valid.
    if (first.bytes.size() >= 4) first.bytes[3] = uint8_t(first.bytes[3] + INVALIDATE_ADD);
    const uint32_t shift = image.ImageAddr(copy) - image.ImageAddr(0);
    try {
        uint64_t total = 0;
        for (uint32_t a : sectors) total += image.Sections().at(a).bytes.size();
        BurnProgress p(format_text(netburn_msg::LABEL_SW_BURN, name), total);
        for (uint32_t a : sectors) {
            const FwSection& s = image.Sections().at(a);
            BurnSection(image, a, s.bytes, a + shift);
            p.advance(s.bytes.size());
        }
        p.done();
        BurnProgress v(format_text(netburn_msg::LABEL_SW_VALIDATE, name), saved.size());
        // Putting back the true first word makes the sum right again, so it must come after all
        // the sections.
        rom_.Write(first.address + shift, saved, true);
        v.done();
    } catch (...) {
        std::copy(saved.begin(), saved.end(), first.bytes.begin());
        throw;
    }
    std::copy(saved.begin(), saved.end(), first.bytes.begin());
}
