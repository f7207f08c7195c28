/*
 * Writes a firmware image into several devices at once while each keeps its own field values, and
 * shows the progress. SelectBurnAlgorithm picks the algorithm; GenericBurn::Burn sends each
 * section through BurnSection, which writes the shared bytes to the active devices and leaves the
 * device-specific places to FillDeviceFields. That second pass narrows the active set of rom_ for
 * a while, so each narrowing must be undone by RestoreActive, on exceptions too.
 */
#include "netburn/burn_algorithm.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "common/be_words.h"
#include "common/crc16.h"
#include "devaccess/device_catalog.h"
#include "hcaimage/hca_layout.h"
#include "korva/korva_error.h"
#include "netburn/messages.h"

#define KORVA_UNIT "burnalgorithm"

BurnProgress::BurnProgress(std::string label, uint64_t total) : label_(std::move(label)), total_(total) { show(false); }

void BurnProgress::advance(uint64_t bytes) {
    done_ += bytes;
    show(false);
}

void BurnProgress::done() { show(true); }

void BurnProgress::show(bool complete) {
    // sizeof counts the terminating zero, which must not be shown as a spinner character.
    const char spin = netburn_msg::PROGRESS_SPINNER[spin_++ % (sizeof netburn_msg::PROGRESS_SPINNER - 1)];
    if (complete) {
        printf(netburn_msg::PROGRESS_DONE, spin, label_.c_str());
    } else {
        // Capped at 100 when more bytes are reported than announced, and 0 for a total of 0; 50 of
        // 200 gives 25.
        const unsigned percent = total_ ? unsigned(std::min<uint64_t>(done_, total_) * 100 / total_) : 0;
        printf(netburn_msg::PROGRESS_PERCENT, spin, label_.c_str(), percent);
    }
    fflush(stdout);
}

std::vector<uint8_t> BurnAlgorithm::Crc(const uint8_t* bytes, uint32_t length) const {
    std::vector<uint8_t> word(4);
    put_be32(word.data(), Crc16::of_bytes(bytes, length));
    return word;
}

void BurnAlgorithm::BurnSection(const FwImage& image, uint32_t from, const std::vector<uint8_t>& bytes, uint32_t to) {
    const uint32_t size = uint32_t(bytes.size());
    std::vector<uint8_t> copy = bytes;
    const auto fields = image.ReplaceFields(from, size);
    const auto crcs = image.ReplaceCrcs(from, size);
    // Image addresses become offsets by subtracting from, not to: with from 0x20000 and to
    // 0x80000, a field at 0x20010 is masked at offset 0x10 and lands at 0x80010.
    for (const ReplaceField& f : fields) std::fill_n(copy.begin() + (f.address - from), f.size, 0xFF);
    for (const ReplaceCrc& c : crcs) std::fill_n(copy.begin() + (c.crc_address - from), 4, 0xFF);
    rom_.Write(to, copy, true);
    // The unmasked bytes are passed on, since the per-device values are filled into the original
    // content.
    if (!fields.empty() || !crcs.empty()) FillDeviceFields(image, from, bytes, to);
}

void BurnAlgorithm::FillDeviceFields(const FwImage& image, uint32_t from, const std::vector<uint8_t>& bytes,
                                     uint32_t to) {
    const uint32_t size = uint32_t(bytes.size());
    const auto fields = image.ReplaceFields(from, size);
    const auto crcs = image.ReplaceCrcs(from, size);
    // Each device gets its own values in one write: the span from the first
    // field or CRC word to the last. What lies around it is written already.
    uint32_t low = size, high = 0;
    // Needs at least one field or CRC word in the range, as BurnSection ensures. With from 0x1000,
    // an 8-byte field at 0x1010 and a CRC word at 0x1040 give low 0x10 and high 0x44, a span of 52
    // bytes.
    auto cover = [&](uint32_t at, uint32_t length) {
        low = std::min(low, at - from);
        high = std::max(high, at - from + length);
    };
    for (const ReplaceField& f : fields) cover(f.address, f.size);
    for (const ReplaceCrc& c : crcs) cover(c.crc_address, 4);
    if (std::any_of(fields.begin(), fields.end(), [](const ReplaceField& f) { return f.type == FIELD_VSD; }))
        rom_.FetchVsds();
    // Only the spans are kept, one per distinct content: a fabric's devices
    // must not each hold a copy of the section, and those whose values come
    // out the same (a shared VSD, a signature) share one write.
    std::map<std::vector<uint8_t>, GuidSet> spans;
    // A copy, because the active set changes inside the loop; a device that has dropped out
    // meanwhile is skipped.
    const GuidSet devices = rom_.ActiveDevices();
    for (uint64_t guid : devices) {
        if (!rom_.ActiveDevices().count(guid)) continue;
        rom_.SetOneActive(guid);
        std::vector<uint8_t> filled = bytes;
        bool ok = false;
        try {
            ok = image.FillSection(from, filled, [&](const ReplaceField& f, std::vector<uint8_t>& value) {
                return rom_.GetField(guid, f.type, value);
            });
        } catch (...) {
            rom_.RestoreActive();
            throw;
        }
        rom_.RestoreActive();
        // A device whose section could not be filled gets no span, and so is neither written nor
        // read back in this pass.
        if (ok) spans[std::vector<uint8_t>(filled.begin() + low, filled.begin() + high)].insert(guid);
    }
    // The span writes go out unverified; a device keeps its old copy valid
    // until what it holds now has been read back whole.
    std::map<uint64_t, const std::vector<uint8_t>*> expected;
    for (const auto& [span, group] : spans) {
        rom_.SetActiveGroup(group);
        try {
            rom_.WriteNoVerify(to + low, span);
        } catch (...) {
            rom_.RestoreActive();
            throw;
        }
        // Only devices still active after the write are expected to hold the span. The pointers
        // stay valid, as spans is not changed any more.
        for (uint64_t guid : rom_.ActiveDevices()) expected[guid] = &span;
        rom_.RestoreActive();
    }
    if (expected.empty()) return;
    GuidSet written;
    for (const auto& [guid, span] : expected) written.insert(guid);
    rom_.SetActiveGroup(written);
    try {
        rom_.ReadPieces(to, size, [&](uint64_t guid, uint32_t at, const std::vector<uint8_t>& got) {
            const std::vector<uint8_t>& span = *expected.at(guid);
            const uint32_t end = at + uint32_t(got.size());
            // The expected content is the shared bytes with the device's span laid over them. With
            // low 0x10 and high 0x44, a piece of 0x20 bytes at offset 0 takes its bytes 0x10 to
            // 0x1F from span[0] to span[15].
            std::vector<uint8_t> want(bytes.begin() + at, bytes.begin() + end);
            for (uint32_t i = std::max(at, low); i < std::min(end, high); ++i) want[i - at] = span[i - low];
            rom_.CompareReadBack(guid, to + at, want, got);
        });
    } catch (...) {
        rom_.RestoreActive();
        throw;
    }
    rom_.RestoreActive();
}

void GenericBurn::Burn(FwImage& image) {
    if (check_only_) {
        for (uint64_t guid : rom_.ActiveDevices())
            printf(netburn_msg::CHECK_GENERIC, static_cast<unsigned long long>(guid));
        return;
    }
    printf(netburn_msg::GENERIC_BURNING);
    BurnProgress progress(netburn_msg::LABEL_BURNING, image.TotalSize());
    rom_.Start();
    for (const auto& [address, section] : image.Sections()) {
        BurnSection(image, address, section.bytes, address);
        progress.advance(section.bytes.size());
    }
    rom_.Stop();
    progress.done();
}

std::unique_ptr<BurnAlgorithm> SelectBurnAlgorithm(RomInterface& rom, int device_type, bool failsafe,
                                                   bool check_only) {
    const devaccess::DeviceInfo* device = devaccess::find_device(uint32_t(device_type));
    // An unknown type is treated like one without remote burning and raises the error below.
    const devaccess::RemoteBurn kind = device ? device->failsafe_burn : devaccess::RemoteBurn::NONE;
    std::unique_ptr<BurnAlgorithm> burn;
    switch (kind) {
    case devaccess::RemoteBurn::NONE: KORVA_FAIL(netburn_msg::ERR_BAD_DEVICE_TYPE);
    case devaccess::RemoteBurn::ADAPTER_FAILSAFE:
        if (failsafe) burn = std::make_unique<VT23108FailsafeBurn>(rom);
        break;
    case devaccess::RemoteBurn::SWITCH_FAILSAFE:
        if (failsafe) burn = std::make_unique<VT47396FailsafeBurn>(rom, check_only);
        break;
    case devaccess::RemoteBurn::PLAIN: break;
    }
    // No algorithm is chosen yet when failsafe is off or the device is PLAIN; both get the generic
    // burn, which writes each section at its own address.
    if (!burn) burn = std::make_unique<GenericBurn>(rom);
    burn->SetCheckOnly(check_only);
    return burn;
}
