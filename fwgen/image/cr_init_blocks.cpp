/*
 * Collects parameter values as bit fields keyed by bit address, then packs them into four flat
 * write lists. add_field has to run for the fields before build, because build merges those that
 * share a 32-bit word into one value and one mask. The maps iterate in ascending address order,
 * which the overlap check and the run detection depend on. Fully covered words pass through a
 * RunCollector that picks a list by run length and content, while partly covered words become
 * read-modify-write triples.
 */
#include "fwgen/image/cr_init_blocks.h"

#include "fwgen/image/image_messages.h"
#include "common/message_sink.h"
#include "fwgen/params/param.h"
#include "fwgen/params/param_group.h"
#include "fwgen/params/run_settings.h"

namespace {

struct Word {
    uint32_t value = 0;
    uint32_t mask = 0;
};

// A parameter without a group yields an empty string, so %s still gets a valid pointer; otherwise
// the result points into the group's own name.
const char* group_name(const Param& p) { return p.group ? p.group->name.c_str() : ""; }

// Gathers consecutive full words until the address jumps. Nothing is written on destruction, so
// the user must call flush after the last add.
class RunCollector {
public:
    explicit RunCollector(CrInitBlocks& blocks) : blocks_(blocks) {}

    // With start_ at 0x100 and three values held, only 0x10C continues the run; another address
    // flushes it and starts a new one.
    void add(uint32_t address, uint32_t value) {
        if (values_.empty() || address != start_ + 4 * uint32_t(values_.size())) {
            flush();
            start_ = address;
        }
        values_.push_back(value);
    }

    // Short runs are cheaper as single words; long ones as one block.
    void flush() {
        const uint32_t n = uint32_t(values_.size());
        if (n == 0) return;
        bool homogeneous = true;
        for (uint32_t v : values_) homogeneous = homogeneous && v == values_[0];
        if (n < 4) {
            for (uint32_t i = 0; i < n; ++i) blocks_.iwi.insert(blocks_.iwi.end(), {start_ + 4 * i, values_[i]});
        } else if (homogeneous) {
            blocks_.hbi.insert(blocks_.hbi.end(), {start_, n, values_[0]});
        } else {
            blocks_.nbi.insert(blocks_.nbi.end(), {start_, n});
            blocks_.nbi.insert(blocks_.nbi.end(), values_.begin(), values_.end());
        }
        // Emptying the run makes a second flush a no-op and lets the next add set a new start_.
        values_.clear();
    }

private:
    CrInitBlocks& blocks_;
    uint32_t start_ = 0;
    std::vector<uint32_t> values_;
};

void trace_blocks(const CrInitBlocks& b, MessageSink& out) {
    using namespace fwgen_image_msg;
    out.print("%s", BLOCKS_HEAD);
    out.print("%s", BLOCKS_IWI);
    if (b.iwi.empty()) out.print("%s", BLOCKS_EMPTY);
    else out.print(BLOCKS_IWI_COUNT, long(b.iwi.size() / 2));
    for (size_t i = 0; i + 1 < b.iwi.size(); i += 2) out.print(BLOCKS_IWI_LINE, b.iwi[i], b.iwi[i + 1]);
    out.print("\n%s", BLOCKS_HBI);
    out.print("%s", b.hbi.empty() ? BLOCKS_EMPTY : "\n");
    for (size_t i = 0; i + 2 < b.hbi.size(); i += 3)
        out.print(BLOCKS_HBI_LINE, b.hbi[i], int(b.hbi[i + 1]), b.hbi[i + 2]);
    out.print("\n%s", BLOCKS_NBI);
    out.print("%s", b.nbi.empty() ? BLOCKS_EMPTY : "\n");
    for (size_t i = 0; i + 1 < b.nbi.size();) {
        const uint32_t n = b.nbi[i + 1];
        out.print(BLOCKS_NBI_LINE, b.nbi[i], int(n));
        for (uint32_t k = 0; k < n && i + 2 + k < b.nbi.size(); ++k) out.print(BLOCKS_NBI_VALUE, b.nbi[i + 2 + k]);
        // Records vary in length: {0x100, 5, 1, 2, 3, 4, 5} moves i from 0 to 7, the end of the
        // list.
        i += 2 + size_t(n);
    }
    out.print("\n%s", BLOCKS_RMW);
    if (b.rmw.empty()) out.print("%s", BLOCKS_EMPTY);
    else out.print(BLOCKS_RMW_COUNT, long(b.rmw.size() / 3));
    for (size_t i = 0; i + 2 < b.rmw.size(); i += 3)
        out.print(BLOCKS_RMW_LINE, b.rmw[i], b.rmw[i + 1], b.rmw[i + 2]);
    out.print("\n");
}

}  // namespace

bool CrInitBlocks::add_field(const Param& param, uint32_t bit_address, uint32_t width, uint32_t value) {
    BitField field;
    field.param = &param;
    field.bits.resize(width);
    // Bits of value above width are ignored: width 4 and value 0x1F store 0xF. The limit of 32
    // keeps the shift defined.
    for (uint32_t i = 0; i < width && i < 32; ++i) field.bits[i] = (value >> i) & 1;

    // emplace may move from field even when the key is taken, so field must not be read after this
    // line.
    const auto [at, inserted] = fields.emplace(bit_address, std::move(field));
    if (!inserted && settings_->warnings) {
        const Param& holder = *at->second.param;
        out_->print(fwgen_image_msg::SAME_LOCATION, group_name(param), param.name.c_str(), param.file.c_str(),
                    param.line, bit_address / 32, int(bit_address % 32), group_name(holder), holder.name.c_str(),
                    holder.file.c_str(), holder.line);
    }
    if (settings_->par_debug)
        out_->print(fwgen_image_msg::PAR_TRACE, group_name(param), param.name.c_str(), bit_address / 32 * 4,
                    int(bit_address % 32), int(width), value, param.boot2 ? 1 : 0);
    return true;
}

bool CrInitBlocks::build(bool rmw_all) {
    // Only neighbours in address order are compared: enough to show a clash.
    uint64_t prev_address = 0, prev_width = 0;
    const BitField* prev = nullptr;
    for (const auto& [address, field] : fields) {
        const uint64_t width = field.bits.size();
        // The sum is 64-bit, so it can't wrap. A field at bit 132 of width 4 ends at 136: one
        // starting at 134 is reported, one at 136 is not.
        if (address < prev_address + prev_width && prev && settings_->warnings) {
            const Param& a = *field.param;
            const Param& b = *prev->param;
            out_->print(fwgen_image_msg::OVERLAP, group_name(a), a.name.c_str(), address / 32, int(address % 32),
                        int(width), a.file.c_str(), a.line, group_name(b), b.name.c_str(), uint32_t(prev_address / 32),
                        int(prev_address % 32), int(prev_width), b.file.c_str(), b.line);
        }
        prev_address = address;
        prev_width = width;
        prev = &field;
    }

    std::map<uint32_t, Word> words;
    for (const auto& [address, field] : fields) {
        const uint32_t b = address % 32;
        uint64_t v = 0, m = 0;
        // Bit 4, width 8 and value 0xAB give v = 0xAB0 and m = 0xFF0; the loop ends at bit 31 of
        // the word.
        for (size_t i = 0; i < field.bits.size() && b + i < 32; ++i) {
            v |= uint64_t(field.bits[i] & 1) << (b + i);
            m |= uint64_t(1) << (b + i);
        }
        Word& w = words[address / 32 * 4];
        w.value |= uint32_t(v);
        w.mask |= uint32_t(m);
    }

    if (settings_->cr_debug) {
        out_->print("%s", fwgen_image_msg::CR_TRACE_HEAD);
        for (const auto& [address, w] : words) out_->print(fwgen_image_msg::CR_TRACE_WORD, address, w.value, w.mask);
        out_->print("\n");
    }

    RunCollector run(*this);
    for (const auto& [address, w] : words) {
        if (w.mask != 0xFFFFFFFF || rmw_all) {
            run.flush();
            rmw.insert(rmw.end(), {address, w.value, w.mask});
        } else {
            run.add(address, w.value);
        }
    }
    // The last run is still pending here; without this flush its words would reach no list and the
    // trace below would miss them.
    run.flush();

    if (settings_->crblocks_debug) trace_blocks(*this, *out_);
    return true;
}
