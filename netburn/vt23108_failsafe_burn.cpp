/*
 * Burns an adapter flash that holds two image copies, each made valid by a signature word. Burn
 * sorts the devices by which signatures they carry and sends the new image to the copy they do not
 * boot from. BurnCopy does the writing and clears the other copy's signature after setting the new
 * one; MoveImage first relocates a current image that lies where the new first copy will go. The
 * steps share the active device set in rom_, which they narrow to a group and then restore, and
 * from which failing devices disappear.
 */
#include <algorithm>
#include <cstdio>

#include "common/be_words.h"
#include "hcaimage/hca_layout.h"
#include "netburn/burn_algorithm.h"
#include "korva/korva_error.h"
#include "netburn/messages.h"

#define KORVA_UNIT "burnalgorithm"

namespace {

const char* copy_name(int copy) { return copy == 0 ? netburn_msg::COPY_FIRST : netburn_msg::COPY_SECOND; }

// The length is tested first, so an answer shorter than four bytes counts as no signature.
bool is_signature(const std::vector<uint8_t>& word) { return word.size() >= 4 && get_be32(word.data()) == FAILSAFE_SIGNATURE; }

// Written over a signature to make a copy invalid. It just clears bits, which flash can do without
// an erase.
std::vector<uint8_t> zero_word() { return std::vector<uint8_t>(4, 0); }

std::vector<uint8_t> signature_word() {
    std::vector<uint8_t> word(4);
    put_be32(word.data(), FAILSAFE_SIGNATURE);
    return word;
}

}  // namespace

// With check_only_ set nothing is written: the steps up to the sorting read and report, and the
// function returns after printing the plan. Devices can drop out at any step, so the sets built
// here are compared with the active set again before burning.
void VT23108FailsafeBurn::Burn(FwImage& image) {
    // 1. Only devices that hold a failsafe image can be burnt failsafe.
    const GuidSet failsafe = rom_.ReadCheck(IS_SIGNATURE_OFFSET, 4, is_signature);
    // Walks a copy of the set, so the loop stays valid when DeviceError drops a device.
    for (uint64_t guid : GuidSet(rom_.ActiveDevices()))
        if (!failsafe.count(guid)) rom_.DeviceError(guid, netburn_msg::TXT_NOT_FAILSAFE);

    CheckFlashSizes(image);

    // One device's sector size is used for all of them. Taking the first needs an active set that
    // is not empty.
    rom_.SetOneActive(*rom_.ActiveDevices().begin());
    uint32_t sector = 0;
    try {
        sector = rom_.GetSectorSize();
    } catch (...) {
        rom_.RestoreActive();
        throw;
    }
    rom_.RestoreActive();

    // 2. The invariant sector, which the failsafe steps never rewrite.
    CheckInvariant(image, sector);

    // 3. Which copy each device can boot from now.
    const GuidSet first_valid = rom_.ReadCheck(image.SignatureAddr(0), 4, is_signature);
    const GuidSet second_valid = rom_.ReadCheck(image.SignatureAddr(1), 4, is_signature);
    GuidSet both, first_only, second_only, none;
    for (uint64_t guid : rom_.ActiveDevices()) {
        const bool f = first_valid.count(guid), s = second_valid.count(guid);
        (f && s ? both : f ? first_only : s ? second_only : none).insert(guid);
    }
    printf(netburn_msg::TOTAL_DEVICES, rom_.ActiveDevices().size());
    printf(netburn_msg::BOTH_VALID, both.size());
    printf(netburn_msg::NONE_VALID, none.size());
    printf(netburn_msg::FIRST_VALID, first_only.size());
    printf(netburn_msg::SECOND_VALID, second_only.size());
    printf("\n");
    // With neither copy valid there is nothing to fall back on while the other is written, so
    // these devices are refused.
    for (uint64_t guid : none) rom_.DeviceError(guid, netburn_msg::TXT_BOTH_INVALID);

    uint64_t first_size = 0;
    for (uint32_t address : image.FirstImageSectors()) first_size += image.Sections().at(address).bytes.size();
    // First address past the new first copy, which begins at the fourth sector. With 0x10000-byte
    // sectors and a 0x50000-byte image this is 0x80000: a current second image starting at 0x70000
    // has to move, one at 0x80000 stays. 3ull keeps the sum in 64 bits.
    const uint64_t first_end = 3ull * sector + first_size;
    if (check_only_) {
        GuidSet moved;
        if (!second_only.empty()) {
            rom_.SetActiveGroup(second_only);
            const DeviceData starts = rom_.Read(image.PsAddr(1), 4);
            rom_.RestoreActive();
            for (const auto& [guid, word] : starts) {
                if (get_be32(word.data()) >= first_end) continue;
                printf(netburn_msg::CHECK_MOVE, static_cast<unsigned long long>(guid), get_be32(word.data()),
                       3 * sector);
                moved.insert(guid);
            }
        }
        for (uint64_t guid : rom_.ActiveDevices()) {
            // A moved image leaves its device on the first copy, so the new image would go to the
            // second, just as in a real burn.
            const bool second = first_only.count(guid) || both.count(guid) || moved.count(guid);
            printf(netburn_msg::CHECK_BURN, static_cast<unsigned long long>(guid),
                   second ? netburn_msg::CHECK_COPY_SECOND : netburn_msg::CHECK_COPY_FIRST);
        }
        return;
    }

    // 4. Both valid: the second copy is given up and will take the new image.
    if (!both.empty()) {
        rom_.SetActiveGroup(both);
        rom_.Write(image.SignatureAddr(1), zero_word(), true);
        // Must run before RestoreActive: while the group is selected, the active set holds just
        // those of its devices that survived the write.
        for (uint64_t guid : rom_.ActiveDevices()) first_only.insert(guid);
        rom_.RestoreActive();
    }

    // 5. Second only valid: a current image in the way of the new first copy moves first.
    if (!second_only.empty()) {
        rom_.SetActiveGroup(second_only);
        const DeviceData starts = rom_.Read(image.PsAddr(1), 4);
        rom_.RestoreActive();
        for (const auto& [guid, word] : starts) {
            if (get_be32(word.data()) >= first_end) continue;
            printf(netburn_msg::MOVING_IMAGE, static_cast<unsigned long long>(guid));
            MoveImage(guid, image, sector);
            // The device now boots from its first copy, so the new image must go to the second.
            // One that dropped out during the move changes sets too, and the test against the
            // active set below leaves it out.
            second_only.erase(guid);
            first_only.insert(guid);
        }
    }

    // 6. and 7. The new image goes into the copy the device does not boot from.
    for (const auto& [group, copy] : {std::pair{&first_only, 1}, std::pair{&second_only, 0}}) {
        // The groups were sorted before the later steps could drop devices, so those no longer
        // active are left out here.
        GuidSet alive;
        for (uint64_t guid : *group)
            if (rom_.ActiveDevices().count(guid)) alive.insert(guid);
        if (alive.empty()) continue;
        rom_.SetActiveGroup(alive);
        printf(netburn_msg::BURNING_DEVICES, rom_.ActiveDevices().size());
        try {
            BurnCopy(image, copy);
        } catch (...) {
            rom_.RestoreActive();
            throw;
        }
        rom_.RestoreActive();
    }
}

void VT23108FailsafeBurn::CheckFlashSizes(const FwImage& image) {
    // The new second copy ends last of everything a burn writes.
    uint64_t first_size = 0;
    for (uint32_t address : image.FirstImageSectors()) first_size += image.Sections().at(address).bytes.size();
    // For example, a second copy at 0x200000 with 0x60000 bytes of sections needs a flash of
    // 0x260000 bytes.
    uint64_t needed = uint64_t(image.ImageAddr(1)) + first_size;
    for (const auto& [address, section] : image.Sections())
        if (address < image.ImageAddr(0)) needed = std::max<uint64_t>(needed, address + section.bytes.size());
    // Kept in the object because MoveImage later checks the device's own image against the same
    // sizes.
    flash_sizes_ = rom_.GetMemorySizes();
    for (const auto& [guid, size] : flash_sizes_)
        if (size < needed) rom_.DeviceError(guid, format_text(netburn_msg::TXT_FLASH_TOO_SMALL, unsigned(needed), size));
}

// Gathers the differing devices first and then acts on them. ignore_invariant_ wins over the other
// flags; without it or update_invariant_ those devices are refused, and with update_invariant_
// they alone are rewritten.
void VT23108FailsafeBurn::CheckInvariant(const FwImage& image, uint32_t sector) {
    GuidSet differ;
    for (const auto& [address, section] : image.Sections()) {
        // Stopping here relies on the sections coming in rising address order.
        if (address >= sector) break;
        // Named apart: clang 14 lets no lambda capture a structured binding.
        const std::vector<uint8_t>& bytes = section.bytes;
        rom_.ReadPieces(address, uint32_t(bytes.size()),
                        [&](uint64_t guid, uint32_t at, const std::vector<uint8_t>& got) {
                            // at counts from the start of the section, not of the flash. One
                            // differing piece is enough to list the device.
                            if (!std::equal(got.begin(), got.end(), bytes.begin() + at)) differ.insert(guid);
                        });
    }
    if (differ.empty() || ignore_invariant_) return;
    if (check_only_ && update_invariant_) {
        for (uint64_t guid : differ) printf(netburn_msg::CHECK_INVARIANT, static_cast<unsigned long long>(guid));
        return;
    }
    if (!update_invariant_) {
        for (uint64_t guid : differ) rom_.DeviceError(guid, netburn_msg::TXT_INVARIANT_DIFFERS);
        return;
    }
    rom_.SetActiveGroup(differ);
    try {
        printf(netburn_msg::INVARIANT_CHANGED, differ.size());
        printf(netburn_msg::INVARIANT_UPDATING);
        // Flushed so that the notice shows before the writes begin, even when stdout is buffered.
        fflush(stdout);
        for (const auto& [address, section] : image.Sections()) {
            if (address >= sector) break;
            BurnSection(image, address, section.bytes, address);
        }
        printf(netburn_msg::INVARIANT_DONE);
    } catch (...) {
        rom_.RestoreActive();
        throw;
    }
    rom_.RestoreActive();
}

// Packs the device's current second copy into a small image placed at the fourth sector and burns
// that as copy 0, so the second signature is cleared after the first has been set.
void VT23108FailsafeBurn::MoveImage(uint64_t guid, const FwImage& image, uint32_t sector) {
    rom_.SetOneActive(guid);
    try {
        const DeviceData ps = rom_.Read(image.PsAddr(1), PS_SIZE);
        if (ps.empty()) {
            rom_.RestoreActive();
            return;
        }
        std::vector<uint8_t> pointer = ps.begin()->second;
        const uint32_t from = get_be32(pointer.data() + PS_START_OFFSET);
        const uint32_t size = get_be32(pointer.data() + PS_IMAGE_SIZE_OFFSET);
        const uint32_t to = 3 * sector;
        // The sizes come from the device: its image must lie in its flash, and
        // moved it must end before the new image's second copy begins.
        const auto flash = flash_sizes_.find(guid);
        // A device with no known size is held to the 4 GiB that 32-bit addresses can reach.
        const uint64_t flash_end = flash == flash_sizes_.end() ? uint64_t(UINT32_MAX) + 1 : flash->second;
        // The sums are made in 64 bits: a start of 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in
        // 32 bits and pass.
        if (size == 0 || size % 4 != 0 || uint64_t(from) + size > flash_end ||
            uint64_t(to) + size > image.ImageAddr(1)) {
            rom_.DeviceError(guid, format_text(netburn_msg::TXT_CANT_MOVE, size, from, to, image.ImageAddr(1)));
            rom_.RestoreActive();
            return;
        }
        const DeviceData current = rom_.Read(from, size);
        if (current.empty()) {
            rom_.RestoreActive();
            return;
        }
        put_be32(pointer.data() + PS_START_OFFSET, to);

        FwImage moved;
        moved.SetPath(image.Path());
        moved.AddSection(netburn_msg::NAME_POINTER_SECTION, image.PsAddr(0), pointer);
        moved.AddSection(netburn_msg::NAME_MOVED_IMAGE, to, current.begin()->second);
        // The start address in the pointer section has changed, so its CRC must be worked out
        // again and stored at PS_CRC_OFFSET.
        moved.AddReplaceCrc({image.PsAddr(0), PS_CRC_OFFSET, image.PsAddr(0) + PS_CRC_OFFSET});
        moved.SetPs(0, image.PsAddr(0));
        moved.SetPs(1, image.PsAddr(1));
        moved.SetImage(0, to);
        // No second copy lies here; it is the address just past the moved image. Burning copy 0
        // gives a shift of 0 whatever this holds.
        moved.SetImage(1, to + size);
        moved.SetSignature(0, image.PsAddr(0) + PS_SIGNATURE_OFFSET);
        // The device's real second signature, which BurnCopy clears as its last step.
        moved.SetSignature(1, image.PsAddr(1) + PS_SIGNATURE_OFFSET);
        printf(netburn_msg::COPYING_IMAGE, from, to);
        BurnCopy(moved, 0);
    } catch (...) {
        rom_.RestoreActive();
        throw;
    }
    rom_.RestoreActive();
}

// The order matters: this copy's signature is cleared first and set again after the image and
// pointer section are written. If a step before that throws, the copy stays unsigned and the other
// signature is left as it was.
void VT23108FailsafeBurn::BurnCopy(const FwImage& image, int copy) {
    const char* name = copy_name(copy);
    const int other = 1 - copy;
    {
        BurnProgress p(format_text(netburn_msg::LABEL_INVALIDATE_SIGNATURE, name), 4);
        rom_.Write(image.SignatureAddr(copy), zero_word(), true);
        p.done();
    }
    {
        const std::vector<uint32_t> sectors = image.FirstImageSectors();
        uint64_t total = 0;
        for (uint32_t a : sectors) total += image.Sections().at(a).bytes.size();
        BurnProgress p(format_text(netburn_msg::LABEL_BURN_IMAGE, name), total);
        // Sections are kept at first-copy addresses. With copies at 0x30000 and 0x230000 the shift
        // is 0x200000, so a section at 0x40000 goes to 0x240000.
        const uint32_t shift = image.ImageAddr(copy) - image.ImageAddr(0);
        for (uint32_t a : sectors) {
            const FwSection& s = image.Sections().at(a);
            BurnSection(image, a, s.bytes, a + shift);
            p.advance(s.bytes.size());
        }
        p.done();
    }
    {
        // Each copy has its own pointer section with its own address, so no shift is added.
        const FwSection& ps = image.SectionAt(image.PsAddr(copy));
        BurnProgress p(format_text(netburn_msg::LABEL_BURN_PS, name), ps.bytes.size());
        BurnSection(image, ps.address, ps.bytes, ps.address);
        p.done();
    }
    {
        BurnProgress p(format_text(netburn_msg::LABEL_VALIDATE, name), 4);
        rom_.Write(image.SignatureAddr(copy), signature_word(), true);
        p.done();
    }
    {
        BurnProgress p(format_text(netburn_msg::LABEL_INVALIDATE_OTHER, copy_name(other)), 4);
        // Leaves a single signed copy, so the next burn knows which one the device boots from.
        rom_.Write(image.SignatureAddr(other), zero_word(), true);
        p.done();
    }
}
