/*
 * Carries the final parameter values into the places an image is built from. apply_parameters
 * stores the parameter database, reads the flash geometry, then sends each parameter by its kind
 * to CR-space blocks, to executable bytes in the source, or to a special area. When all have been
 * placed, the CR-space blocks are built into their lists. The first failure stops the work with
 * its reason in this object's error state, leaving earlier placements as they are.
 */
#include "fwgen/image/base_image.h"

#include <algorithm>

#include "common/be_words.h"
#include "fwgen/image/image_messages.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/param_group.h"
#include "fwgen/source/multi_file.h"
#include "swimage/switch_layout.h"

namespace {

// The most bytes one tag's buffer may hold: a special section's length counts
// its words in 16 bits, the tag word and the CRC word among them.
constexpr uint32_t MAX_SPECIAL_BYTES = (swimage::header_length(0xFFFFFFFF) - 2) * 4;

// The parameter getters report failure only through their error text.
bool checked_u32(Param& p, uint32_t geo, uint32_t& value, LastError& err) {
    // Success is judged by an empty error text, so a text left from an earlier read must be
    // cleared first or it would fail this one. value is assigned even when the read fails, so
    // callers must look at the result.
    p.clear_error();
    value = p.get_u32(geo);
    return p.err_text().empty() || err.fail_text(p.err_text());
}

bool checked_u64(Param& p, uint32_t geo, uint64_t& value, LastError& err) {
    p.clear_error();
    value = p.get_u64(geo);
    return p.err_text().empty() || err.fail_text(p.err_text());
}

bool checked_text(Param& p, uint32_t geo, std::string& text, LastError& err) {
    p.clear_error();
    text = p.value_text(geo);
    return p.err_text().empty() || err.fail_text(p.err_text());
}

}  // namespace

bool BaseImage::required_u32(const char* name, uint32_t& value) {
    // params is null until apply_parameters or a derived class sets it; a lookup before that is
    // reported as a missing parameter.
    Param* p = params ? params->find(name) : nullptr;
    if (!p) return fail(fwgen_image_msg::MISSING_PARAM, name);
    return checked_u32(*p, DEFAULT_GEO, value, *this);
}

// The fallback covers an absent parameter alone. One that exists but cannot be read is still a
// failure, so a bad value is not hidden behind a default.
bool BaseImage::optional_u32(const char* name, uint32_t fallback, uint32_t& value) {
    Param* p = params ? params->find(name) : nullptr;
    if (!p) {
        value = fallback;
        return true;
    }
    return checked_u32(*p, DEFAULT_GEO, value, *this);
}

bool BaseImage::param_text(Param& param, std::string& text) { return checked_text(param, DEFAULT_GEO, text, *this); }

// names must be in the order major, minor, subminor. On failure, the numbers read before the
// failing one have already been stored.
bool BaseImage::read_version(const char* const names[3], uint32_t& major, uint32_t& minor, uint32_t& subminor) {
    uint32_t* values[] = {&major, &minor, &subminor};
    for (int i = 0; i < 3; ++i) {
        // Looked up separately so that an absent version parameter gets the version message
        // instead of the general one from required_u32.
        if (!params || !params->find(names[i])) return fail(fwgen_image_msg::NO_VERSION, names[i]);
        if (!required_u32(names[i], *values[i])) return false;
    }
    return true;
}

bool BaseImage::read_flash_info() {
    // Starts from an empty geometry, so nothing from an earlier read remains when the function
    // returns early.
    flash = FlashInfo();
    uint32_t is_flash = 0;
    if (!optional_u32("FW._Is_Flash", 0, is_flash)) return false;
    // An image that is not for flash is no error: the geometry stays zero and the other flash
    // parameters need not exist.
    if (is_flash == 0) return true;
    flash.is_flash = true;
    uint32_t sector_kb = 0, size_idx = 0;
    if (!optional_u32("FW._Flash_SectorSize", 64, sector_kb) || !required_u32("FW._Flash_nBanks", flash.banks) ||
        !required_u32("FW._Flash_SizeIdx", size_idx))
        return false;
    flash.sector_size = sector_kb * 1024;
    static constexpr uint32_t SIZES[] = {0x80000, 0x100000, 0x200000, 0x400000};
    constexpr int COUNT = int(sizeof SIZES / sizeof SIZES[0]);
    // size_idx is unsigned, so the upper limit is the one test needed before indexing. 3 selects
    // 0x400000 bytes, and 4 is refused.
    if (size_idx >= uint32_t(COUNT)) return fail(fwgen_image_msg::FLASH_SIZE_IDX, int(size_idx), COUNT);
    flash.flash_size = SIZES[size_idx];
    return true;
}

bool BaseImage::apply_parameters(ParamDb& store, MultiFile& source) {
    // Must precede read_flash_info, which finds its parameters through this pointer.
    params = &store;
    if (!read_flash_info()) return false;
    // The order of groups and of parameters within them matters: when two fields claim the same
    // location, the one placed first is kept.
    for (ParamGroup* group : store.groups()) {
        for (Param* param : group->list) {
            bool ok = true;
            switch (param->kind) {
            case ParamKind::CRSPACE: ok = place_crspace(*param); break;
            case ParamKind::C: ok = place_c(*param, source); break;
            case ParamKind::DUMMY: ok = place_dummy(*param); break;
            }
            if (!ok) return false;
        }
    }
    // Runs after all parameters are placed, because fields of different parameters may share a
    // word and have to be merged into one entry.
    for (auto* map : {&main_cr, &boot2_cr})
        for (auto& [geo, blocks] : *map) blocks.build(rmw_all);
    return true;
}

bool BaseImage::place_crspace(Param& p) {
    auto& target = p.boot2 ? boot2_cr : main_cr;
    // Fields are located by bit: address 0x100 with bit offset 4 becomes 0x804.
    const uint32_t bit_address = p.addr * 8 + p.bitoffs;
    for (size_t i = 0; i < p.values.size(); ++i) {
        const uint32_t geo = p.values.geos()[i];
        // Creates the blocks the first time a geo id appears and finds the same ones afterwards,
        // so parameters with values for one geo gather in one place.
        CrInitBlocks& blocks = target.try_emplace(geo, settings_, out_).first->second;
        switch (p.repr) {
        case ParamRepr::UNS:
        case ParamRepr::INT:
        case ParamRepr::ENUM:
        case ParamRepr::BOOL: {
            uint32_t v = 0;
            if (!checked_u32(p, geo, v, *this)) return false;
            blocks.add_field(p, bit_address, p.size, v);
            break;
        }
        case ParamRepr::UNS64:
        case ParamRepr::INT64: {
            uint64_t v = 0;
            if (!checked_u64(p, geo, v, *this)) return false;
            // The high half goes to the lower address: 0x1122334455667788 at 0x80 puts 0x11223344
            // there and 0x55667788 at 0x84. size applies to each half, not to the whole value.
            blocks.add_field(p, bit_address, p.size, uint32_t(v >> 32));
            blocks.add_field(p, bit_address + 32, p.size, uint32_t(v));
            break;
        }
        case ParamRepr::ASCII: {
            std::string text;
            if (!checked_text(p, geo, text, *this)) return false;
            // Four characters to a word, the first in its most significant byte.
            for (uint32_t k = 0; k < p.length; ++k) {
                // Positions past the end of the text are placed as explicit zeros, so the field
                // covers its whole length; text beyond length is dropped.
                const uint8_t c = k < text.size() ? uint8_t(text[k]) : 0;
                // k / 4 * 4 picks the word and 3 - k % 4 the byte in it. For address 0x40,
                // character 0 lands in byte 0x43, the top of the first word, and character 5 in
                // byte 0x46 of the second.
                blocks.add_field(p, (p.addr + k / 4 * 4 + 3 - k % 4) * 8 + p.bitoffs, 8, c);
            }
            break;
        }
        }
    }
    return true;
}

// Collects the value's bytes first and copies them after all checks, so a refused parameter
// changes nothing in the executable. Just the value at DEFAULT_GEO is used, as the executable's
// bytes are shared by all geos.
bool BaseImage::place_c(Param& p, MultiFile& source) {
    std::vector<uint8_t> bytes;
    switch (p.repr) {
    case ParamRepr::UNS:
    case ParamRepr::INT:
    case ParamRepr::ENUM:
    case ParamRepr::BOOL: {
        uint32_t v = 0;
        if (!checked_u32(p, DEFAULT_GEO, v, *this)) return false;
        append_be32(bytes, v);
        break;
    }
    case ParamRepr::ASCII: {
        std::string text;
        if (!checked_text(p, DEFAULT_GEO, text, *this)) return false;
        bytes.assign(text.begin(), text.end());
        if (bytes.size() < p.length) bytes.resize(p.length, 0);
        break;
    }
    case ParamRepr::UNS64:
    case ParamRepr::INT64: return fail(fwgen_image_msg::C_REPR_UNSUPPORTED, p.file.c_str(), p.line);
    }
    SourceSection* exe = p.exe ? source.find(p.exe->name) : nullptr;
    const char* group = p.group ? p.group->name.c_str() : "";
    if (!exe) return fail(fwgen_image_msg::C_NO_EXE, p.file.c_str(), p.line, group, p.name.c_str());
    // A value that would run past the executable's end is refused rather than
    // written over whatever follows it.
    const uint64_t begin = exe->beg, end = begin + exe->data.size();
    if (p.addr < begin || p.addr + uint64_t(bytes.size()) > end)
        return fail(fwgen_image_msg::C_OUTSIDE_EXE, p.file.c_str(), p.line, group, p.name.c_str(),
                    unsigned(bytes.size()), p.addr, exe->name.c_str(), unsigned(begin), unsigned(end));
    // Overwrites the source section in place without changing its size; build is given the same
    // source afterwards.
    std::copy(bytes.begin(), bytes.end(), exe->data.begin() + (p.addr - exe->beg));
    return true;
}

bool BaseImage::place_dummy(Param& p) {
    // Tag 0 means that the dummy belongs to no special area. Its value can still be read by name,
    // as the flash geometry is.
    if (p.tag == 0) return true;
    // The tag becomes a field id of 16 bits, and the field must fit a section
    // whose length counts 16 bits of words: both are checked before a buffer
    // is sized by them.
    const char* group = p.group ? p.group->name.c_str() : "";
    // The negative test comes first, so the cast to unsigned cannot change the number being
    // compared.
    if (p.tag < 0 || uint32_t(p.tag) > swimage::FIELD_ID_MASK)
        return fail(fwgen_image_msg::SPECIAL_TAG_RANGE, p.file.c_str(), p.line, group, p.name.c_str(), int(p.tag),
                    swimage::FIELD_ID_MASK);
    // Widened to 64 bits before adding, so a huge offs cannot wrap to a small sum and slip under
    // the limit.
    if (uint64_t(p.offs) + p.field_bytes() > MAX_SPECIAL_BYTES)
        return fail(fwgen_image_msg::SPECIAL_FIELD_ROOM, p.file.c_str(), p.line, group, p.name.c_str(), p.offs,
                    unsigned(p.field_bytes()), unsigned(MAX_SPECIAL_BYTES));
    for (size_t i = 0; i < p.values.size(); ++i) {
        const uint32_t geo = p.values.geos()[i];
        // The indexing creates the area and the tag's buffer on first use. Parameters with the
        // same geo and tag share that buffer, each writing at its own offs.
        p.place_value(special[geo][p.tag], geo);
    }
    return true;
}
