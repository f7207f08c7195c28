// The erase-on-entry rule that every command set's write follows: a write
// erases each sector once, the first time it enters it, and a later write into
// the same sector within the run does not erase it again.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/sleep.h"
#include "fwburn/flash/flash_device.h"

namespace fwburn {

enum class Poll { DONE, AGAIN, FAILED };

// A status poll: from poll number sleep_from + 1 on, each poll waits pause_ms
// first; after `limit` polls it gives up (false with timed_out set).
template <typename Step>
bool poll_status(Step step, int limit, int sleep_from, uint64_t pause_ms, bool& timed_out) {
    timed_out = false;
    for (int n = 1; n <= limit; ++n) {
        if (n > sleep_from) sleep_ms(pause_ms);
        const Poll p = step();
        if (p == Poll::DONE) return true;
        if (p == Poll::FAILED) return false;
    }
    timed_out = true;
    return false;
}

// The program-completion poll of every command set: the first 5000 polls run
// back to back, so a fast part finishes without sleeping; then 100 ms before
// each, up to 5050.
template <typename Step>
bool poll_program(Step step, bool& timed_out) {
    return poll_status(step, 5050, 5000, 100, timed_out);
}

class ErasingCommandSet : public CommandSet {
public:
    using CommandSet::CommandSet;

protected:
    // The start of the sector holding the address.
    int64_t sector_of(uint32_t address) {
        const uint32_t size = flash_.get_sector_size();
        return size ? int64_t(size) * (address / size) : 0;
    }
    // True when a write entering this address must erase its sector first.
    bool entering_new_sector(uint32_t address) { return sector_of(address) != last_erased_sector_; }
    // Erases the sector holding the address through this command set's own
    // erase_sector unless it is the last one erased. The flash keeps the text.
    bool erase_on_entry(uint32_t address) {
        const int64_t sector = sector_of(address);
        if (sector == last_erased_sector_) return true;
        if (!erase_sector(uint32_t(sector))) return false;
        last_erased_sector_ = sector;
        return true;
    }

    // The part's own erase blocks that make up the sector at an address: the
    // one holding it on a uniform part; on a boot-block part, whose small
    // blocks are handled as one 64 KB sector, every block of that sector, so
    // that erasing the sector really leaves all of it blank.
    std::vector<uint32_t> erase_blocks(uint32_t address) {
        std::vector<uint32_t> blocks;
        const FlashGeometry& g = flash_.geometry();
        const uint64_t end = uint64_t(address & flash_.get_sector_mask()) + flash_.get_sector_size();
        uint64_t base = 0;
        for (int r = 0; r < g.region_count; ++r) {
            const EraseRegion& region = g.regions[r];
            for (uint32_t k = 0; k < region.sector_count; ++k, base += region.sector_size) {
                if (base + region.sector_size > address && base < end)
                    blocks.push_back(base > address ? uint32_t(base) : address);
            }
        }
        if (blocks.empty()) blocks.push_back(address);
        return blocks;
    }

    // The write of the block-programming command sets: the data is cut at
    // block-aligned boundaries and a block it does not fill is padded with
    // 0xFF. Each block enters its sector (erase on entry), is skipped when
    // nothing is to be burnt or it is all 0xFF, is programmed by
    // program(block address, block bytes) and, unless no verify, read back
    // after reset(); the first differing byte goes to mismatch(address,
    // expected, actual), whose result the write returns.
    template <typename Program, typename Mismatch>
    bool write_in_blocks(uint32_t address, const void* data, uint32_t length, uint32_t block_size, bool no_erase,
                         bool no_verify, bool no_burn, Program program, Mismatch mismatch) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        const uint64_t end = uint64_t(address) + length;
        std::vector<uint8_t> block(block_size);
        std::vector<uint8_t> readback(block_size + 4);
        for (uint64_t start = address - address % block_size; start < end; start += block_size) {
            const uint32_t base = uint32_t(start);
            const uint32_t from = start < address ? address : base;
            const uint32_t to = uint32_t(start + block_size > end ? end : start + block_size);
            memset(block.data(), 0xFF, block_size);
            memcpy(block.data() + (from - base), bytes + (from - address), to - from);

            if (!flash_.set_bank_for(from)) return false;
            if (!no_erase && !erase_on_entry(from)) return false;
            if (no_burn) continue;
            bool blank = true;
            for (uint8_t b : block) blank = blank && b == 0xFF;
            if (blank) continue;
            if (!program(base, block.data())) return false;
            if (no_verify) continue;
            if (!reset() || !flash_.read(from, readback.data(), ((to - from) + 3) & ~3u)) return false;
            for (uint32_t k = 0; k < to - from; ++k)
                if (readback[k] != block[from - base + k]) return mismatch(from + k, block[from - base + k], readback[k]);
        }
        return reset();
    }
};

}  // namespace fwburn
