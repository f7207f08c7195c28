/*
 * Turns the parameters and a parsed source file into a chain of sections that makes up one adapter
 * image copy, then places that copy in flash. The build method runs the stages in a fixed order:
 * it collects the sections, links them and computes their CRCs, lays out the failsafe area when
 * that is on, and finally notes the flash positions that the text image header needs. The stages
 * share the section lists and raw pointers to the prolog, GUID and info sections, which later
 * stages patch or measure. Errors travel as a false return with the message kept in the base
 * class. Afterwards the sections can be read back as positioned blocks or as one byte array.
 */
#include "fwgen/image/timage.h"

#include <cctype>

#include "common/be_words.h"
#include "fwgen/image/image_messages.h"
#include "common/message_sink.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/run_settings.h"
#include "fwgen/source/multi_file.h"
#include "hcaimage/hca_layout.h"
#include "hcaimage/image_info.h"
#include "hcaimage/new_generation.h"

namespace {

constexpr char BOOT0_EXE[] = "failsafe.exe";
constexpr char BOOT2_EXE[] = "boot2.exe";
constexpr char BOOT3_EXE[] = "boot2.exe_boot3";
constexpr char PSID_REFNAME[] = "PSID";
// The check in link_copy uses >=, so the largest pointer accepted is 0xFFFFFE.
constexpr uint32_t INFO_POINTER_LIMIT = 0xFFFFFF;

// Smallest n with 2^n >= value; 0 for 0 and 1.
uint32_t ceil_log2(uint32_t value) {
    // Rounds up: 0x10000 gives 16 and 0x10001 gives 17. The 64-bit shift keeps the comparison
    // valid above 2^31, where the result is 32.
    uint32_t n = 0;
    while (n < 32 && (uint64_t(1) << n) < value) ++n;
    return n;
}

}  // namespace

TImage::TImage(TImageOptions options, const RunSettings& settings, MessageSink& out)
    : BaseImage(true, settings, out), options_(std::move(options)) {
    new_gen_ = is_new_generation_device(options_.device_id);
    // Overwrites the requested flag with the effective one, so later tests of options_.failsafe
    // need not look at the device again.
    options_.failsafe = failsafe_for(options_.device_id, options_.failsafe);
}

bool TImage::failsafe_for(uint32_t device_id, bool requested) {
    return requested && !is_new_generation_device(device_id);
}

bool TImage::init(ParamDb& db) {
    // The database is kept by pointer and not owned; it has to outlive the later calls that look
    // up parameters.
    params = &db;
    if (!db.find_refname("PSID")) db.add_psid_param("PSID.PSID", "dummy", "0x0");
    if (!db.find_refname("product_ver")) db.add_product_ver_param("product_ver", "dummy", "0x0");
    return true;
}

bool TImage::fw_version(uint32_t& major, uint32_t& minor, uint32_t& subminor) {
    static const char* const NAMES[] = {"FW.Major Rev ID", "FW.Minor Rev ID", "FW.SubMinor rev ID"};
    return read_version(NAMES, major, minor, subminor);
}

// A database that was never set is reported in the same way as a missing parameter. On failure
// param is null.
bool TImage::required(const char* name, Param*& param) {
    param = params ? params->find(name) : nullptr;
    return param || fail(fwgen_image_msg::MISSING_PARAM, name);
}

// Optional blanks, "0x", hexadecimal digits; an empty text stands for 0xa0.
bool TImage::parse_revision(uint32_t& revision) {
    Param* p = nullptr;
    std::string text;
    if (!required("FW._RevisionID", p) || !param_text(*p, text)) return false;
    const std::string parsed = text.empty() ? "0xa0" : text;
    size_t i = 0;
    while (i < parsed.size() && isspace(uint8_t(parsed[i]))) ++i;
    // At least one hexadecimal digit must follow the "0x", so "0x" alone and "a0" are both
    // refused. The size test comes before the read of parsed[i + 2] and guards it.
    if (parsed.compare(i, 2, "0x") != 0 || i + 2 >= parsed.size() || !isxdigit(uint8_t(parsed[i + 2])))
        return fail(fwgen_image_msg::BAD_REVISION, text.c_str());
    revision = 0;
    // Stops at the first character that is no hexadecimal digit and ignores the rest: "0xA1 x"
    // yields 0xA1. With more than eight digits the leading ones are shifted out.
    for (i += 2; i < parsed.size() && isxdigit(uint8_t(parsed[i])); ++i)
        revision = revision << 4 | uint32_t(isdigit(uint8_t(parsed[i])) ? parsed[i] - '0' : (tolower(parsed[i]) - 'a' + 10));
    return true;
}

// Serves both the prolog of the image copy and the invariant sector. Words known only after
// layout, such as the size and the GUID pointer, are left to link_copy.
bool TImage::fill_prolog(PrologSect& prolog) {
    uint32_t revision = 0, is_revision = 0, log2_ptr = 0, failsafe_word = 0;
    if (!parse_revision(revision) || !optional_u32("FW._IS_RevisionID", 0, is_revision) ||
        !optional_u32("FW._log2_sector_sz_ptr", 0, log2_ptr))
        return false;
    // The failsafe word comes from parameters on new-generation prologs only; otherwise it stays
    // 0. Presence is tested first so that the message can name the section as well as the
    // parameter.
    if (prolog.new_gen) {
        uint32_t enable = 0, zebra = 0;
        for (const char* name : {"FW.failsafe_enable", "FW.failsafe_zebra_size"})
            if (!params->find(name)) return fail(fwgen_image_msg::MISSING_FOR_SECTION, name, prolog.name.c_str());
        if (!required_u32("FW.failsafe_enable", enable) || !required_u32("FW.failsafe_zebra_size", zebra))
            return false;
        failsafe_word = new_gen_failsafe_word(enable, zebra);
    }
    // The low byte of each revision lands in the upper half of the word: 0xa0 and 1 give
    // 0xA0010000.
    prolog.at(FW_ID_OFFSET) = revision << 24 | (is_revision & 0xFF) << 16;
    prolog.at(FW_SECTOR_LOG_POINTER_OFFSET) = log2_ptr;
    prolog.at(FW_FAILSAFE_WORD_OFFSET) = failsafe_word;
    // Zero stands until link_copy stores the encoded pointer, which it does only if an info
    // section was built.
    prolog.at(INFO_PTR_OFFSET) = 0;
    const char* pll[] = {"PLL.PLL0", "PLL.PLL1", "PLL.PLL2", "PLL.PLL3"};
    for (int i = 0; i < 4; ++i)
        if (!required_u32(pll[i], prolog.at(FW_PLL_OFFSET + 4 * i))) return false;
    return true;
}

// The named section must exist in the source, as the lookup result is used without a test; build
// checks this before each call. The bytes are copied, so the source keeps its own.
bool TImage::add_exe(const MultiFile& source, const char* name, Sections& into) {
    const SourceSection* s = source.find(name);
    // A byte count that is no whole number of words would leave the length
    // word and the CRC describing other bytes than the section holds.
    if (s->data.size() % 4 != 0) return fail(fwgen_image_msg::EXE_NOT_WORDS, name, unsigned(s->data.size()));
    auto exe = std::make_unique<ExeSect>(name, s->beg, s->start);
    exe->data = s->data;
    into.push_back(std::move(exe));
    return true;
}

void TImage::add_configuration(const char* name, std::map<uint32_t, CrInitBlocks>& cr) {
    auto s = std::make_unique<GpSect>(name, SECT_CONFIGURATION);
    // try_emplace uses the blocks already held for the default geometry or creates an entry for
    // it, so the section is added even if nothing was stored there before.
    s->set_words(cr.try_emplace(DEFAULT_GEO, settings_, out_).first->second.rmw);
    sections_.push_back(std::move(s));
}

bool TImage::add_file_section(const std::string& path, uint32_t type, const char* name) {
    auto s = std::make_unique<GpSect>(name, type);
    if (!s->CreateExpRom(path, type)) return fail_text(s->err_text());
    sections_.push_back(std::move(s));
    return true;
}

void TImage::add_guids() {
    static const char* const NAMES[][2] = {
        {"IB.nodeguid_63_32", "IB.Node GUID [63:32]"},
        {"IB.nodeguid_31_0", "IB.Node GUID [31:0]"},
        {"IB.port1guid_63_32", "IB.Port1 GUID [63:32]"},
        {"IB.port1guid_31_0", "IB.Port1 GUID [31:0]"},
        {"IB.port2guid_63_32", "IB.Port2 GUID [63:32]"},
        {"IB.port2guid_31_0", "IB.Port2 GUID [31:0]"},
        {"IB.systemimageguid_63_32", "IB.SystemImageGUID [63:32]"},
        {"IB.systemimageguid_31_0", "IB.SystemImageGUID [31:0]"},
    };
    static const char* const MACS[] = {"IB.port1mac_47_32", "IB.port1mac_31_0", "IB.port2mac_47_32",
                                       "IB.port2mac_31_0"};
    // Words 0 to 7 hold the four GUIDs as high and low halves, words 8 to 11 the two MACs. A GUID
    // half found under neither of its names stays 0 and does not stop the build.
    std::vector<uint32_t> words(12, 0);
    for (int i = 0; i < 8; ++i) {
        Param* p = params->find(NAMES[i][0]);
        if (!p) p = params->find(NAMES[i][1]);
        if (p) words[i] = p->get_u32(DEFAULT_GEO);
        else if (settings_.warnings)
            out_.print(fwgen_image_msg::MISSING_GUID, NAMES[i][0]);
    }
    // Each half of the system image GUID falls back separately to the same half of the node GUID,
    // whether it was missing or given as 0.
    if (words[6] == 0) words[6] = words[0];
    if (words[7] == 0) words[7] = words[1];
    // An entry is two words. With three entries the list ends after the port 2 GUID, and the
    // system image GUID is dropped by the resize below.
    size_t entries = new_gen_ ? NEW_GEN_GUID_WORDS / 2 : has_boot0 ? 4 : 3;
    if (new_gen_) {
        for (int i = 0; i < 4; ++i) {
            Param* p = params->find(MACS[i]);
            if (!p) {
                out_.print(fwgen_image_msg::MISSING_MAC, MACS[i]);
                // One missing MAC drops all of them: four entries keep just the GUID words 0 to 7,
                // even if port 1 was already read.
                entries = 4;
                break;
            }
            words[8 + i] = p->get_u32(DEFAULT_GEO);
        }
    }
    words.resize(2 * entries);
    auto s = std::make_unique<GpSect>("GUIDsSection", SECT_GUID);
    s->set_words(words);
    // The raw pointer stays valid after the move, because the vector takes over the same object
    // and growing it moves only the owning pointers.
    guids_ = s.get();
    sections_.push_back(std::move(s));
}

void TImage::add_info() {
    ImageInfoFields f;
    f.format_found = true;
    uint32_t version[3];
    // Copies just the LastError part of this object, which is put back after lookups whose failure
    // is tolerated. Without that, a later reader could see an error from a build that went well.
    LastError kept = *this;  // a missing version only leaves its entry out
    if (fw_version(version[0], version[1], version[2])) {
        f.fw_version_found = true;
        for (int i = 0; i < 3; ++i) f.fw_version[i] = uint16_t(version[i]);
    }
    static_cast<LastError&>(*this) = kept;
    // string::copy cuts the text at the given length and writes no terminator, so a value that
    // fills the field has no closing zero.
    auto text_of = [](Param& p, char* out, size_t length) {
        p.clear_error();
        const std::string text = p.value_text(DEFAULT_GEO);
        text.copy(out, length);
    };
    if (Param* p = params->find("ADAPTER.adapter_dev_id")) {
        f.device_id_found = true;
        f.device_id = uint16_t(p->get_u32(DEFAULT_GEO));
        uint32_t revision = 0;
        // The presence test comes first, so an absent revision counts as zero. A parameter that is
        // present but empty parses as 0xa0 and therefore counts as nonzero.
        f.revision_nonzero = params->find("FW._RevisionID") && parse_revision(revision) && revision != 0;
        static_cast<LastError&>(*this) = kept;
    }
    if (Param* p = params->find("ADAPTER.vsd_vendor_id")) {
        f.vsd_vendor_id_found = true;
        f.vsd_vendor_id = uint16_t(p->get_u32(DEFAULT_GEO));
    }
    if (Param* p = params->find("ADAPTER.PSID")) {
        f.psid_found = true;
        text_of(*p, f.psid, PSID_LEN);
    }
    if (Param* p = params->find("ADAPTER.adapter_vsd")) {
        f.vsd_found = true;
        text_of(*p, f.vsd, VSD_LEN);
    }
    if (Param* p = params->find("FW.product_ver")) {
        text_of(*p, f.product_version, PRODUCT_VERSION_LEN);
        f.product_version_found = f.product_version[0] != 0;
    }
    auto s = std::make_unique<GpSect>("ImageInfo", SECT_IMAGE_INFO);
    s->data = encode_image_info(f);
    info_ = s.get();
    sections_.push_back(std::move(s));
}

// Adds the CR-space sections in source order, then the main configuration, then the jump table.
// The table holds two words per section, crstart before start, in that same order; with no
// CR-space sections it is still added, but empty.
bool TImage::add_crspace_sections(MultiFile& source) {
    std::vector<uint32_t> jumps;
    const std::vector<std::string> names = source.crspace_names();
    for (const std::string& name : names) {
        SourceSection* s = source.find(name);
        if (s->data.size() % 4 != 0)
            return fail(fwgen_image_msg::EXE_NOT_WORDS, name.c_str(), unsigned(s->data.size()));
        auto g = std::make_unique<GpSect>(name, SECT_DDR, s->beg);
        // CR-space data makes up most of a large source: its bytes move into
        // the image rather than being held twice. Only failsafe.exe is read
        // again later in the build, should a source give it a CR-space address.
        if (name == BOOT0_EXE) g->data = s->data;
        else g->data = std::move(s->data);
        sections_.push_back(std::move(g));
        jumps.push_back(s->crstart);
        jumps.push_back(s->start);
    }
    add_configuration("StaticConfigurationSection1", main_cr);
    auto j = std::make_unique<GpSect>("IriscsJumpAddressesSection", SECT_JUMP_ADDRESSES);
    j->set_words(jumps);
    sections_.push_back(std::move(j));
    return true;
}

// Fixes the offsets within one copy, so the same bytes can serve at either flash base. Needs the
// prolog and GUID sections in place and the section list complete, since a section added later
// would be neither linked nor counted.
bool TImage::link_copy() {
    uint32_t offset = 0;
    for (size_t i = 0; i < sections_.size(); ++i) {
        sections_[i]->set_offset(offset);
        offset += sections_[i]->total_size();
        // Each section points to the offset of its successor. The last one ends the chain with 0
        // if the source holds failsafe.exe, even in a build without failsafe, and with CHAIN_END
        // otherwise.
        const uint32_t next = i + 1 < sections_.size() ? offset : has_boot0 ? 0 : CHAIN_END;
        if (!sections_[i]->SetNext(next)) return fail_text(sections_[i]->err_text());
    }
    // Pointers in the prolog aim past the section header at the data: a GUID section at 0x400 is
    // entered as 0x400 + SECTION_HEADER_SIZE.
    prolog_->at(GUID_PTR_OFFSET) = guids_->offset + SECTION_HEADER_SIZE;
    if (info_) {
        const uint32_t p = info_->offset + SECTION_HEADER_SIZE;
        if (p >= INFO_POINTER_LIMIT) return fail(fwgen_image_msg::INFO_POINTER_TOO_BIG, p, INFO_POINTER_LIMIT);
        prolog_->at(INFO_PTR_OFFSET) = encode_info_pointer(p);
    }
    // Rounds up to whole words, so 0x1235 becomes 0x1238.
    image_size = (offset + 3) / 4 * 4;
    // Rounds up to whole sectors: 0x28004 bytes in sectors of 0x10000 take 3. The sum is formed in
    // 64 bits so that it cannot wrap.
    image_sectors = uint32_t((uint64_t(image_size) + flash.sector_size - 1) / flash.sector_size);
    prolog_->at(FW_SIZE_OFFSET) = image_size;
    // Comes last because the links and the prolog words set above change section contents; a CRC
    // taken earlier would not cover the final values.
    for (auto& s : sections_) s->compute_crc();
    return true;
}

// Here position is where the sector itself lies and image_position where its copy starts. Relies
// on image_size from link_copy. The VSD may be absent, but the boot0 load address and the PSID may
// not.
bool TImage::build_pointer_sector(const char* name, uint32_t position, uint32_t image_position) {
    auto ps = std::make_unique<PtrSect>(name);
    ps->vsd_swap = options_.vsd_swap;
    ps->image_position = image_position;
    ps->image_size = image_size;
    Param* boot0 = params->find("Auto.boot0_load");
    if (!boot0) return fail(fwgen_image_msg::MISSING_FOR_SECTION, "Auto.boot0_load", name);
    if (!required_u32("Auto.boot0_load", ps->boot0_load)) return false;
    if (Param* vsd = params->find("ADAPTER.adapter_vsd"))
        if (!param_text(*vsd, ps->vsd)) return false;
    Param* psid = params->find_refname(PSID_REFNAME);
    if (!psid) return fail(fwgen_image_msg::MISSING_REFNAME_FOR_SECTION, PSID_REFNAME, name);
    if (!param_text(*psid, ps->psid)) return false;
    ps->set_offset(position);
    ps->compute_crc();
    invariant_.push_back(std::move(ps));
    return true;
}

// Flash sector 0 takes the invariant prolog followed by failsafe.exe, sectors 1 and 2 the pointer
// sectors, and the copies start at sector 3. Must follow link_copy, whose image_size and
// image_sectors it uses. The order of the pushes matters, because add_records finds the pointer
// sectors by index.
bool TImage::build_failsafe_area(const MultiFile& source) {
    const uint32_t S = flash.sector_size;
    auto is = std::make_unique<PrologSect>("InvariantSector0", false);
    if (!fill_prolog(*is)) return fail(fwgen_image_msg::BOOT0_FAILED, err());
    is->at(IS_SIGNATURE_OFFSET) = FAILSAFE_SIGNATURE;
    is->compute_crc();
    invariant_.push_back(std::move(is));

    if (!add_exe(source, BOOT0_EXE, invariant_)) return false;
    ImSection& boot0 = *invariant_.back();
    uint32_t p = 0;
    // Here the parameter serves as a byte offset into failsafe.exe, where four words describing
    // the flash geometry are patched.
    if (!optional_u32("FW._log2_sector_sz_ptr", 0, p)) return false;
    if (p % 4 != 0) return fail(fwgen_image_msg::LOG2_PTR_ALIGN, int(p));
    // The addition is done in 64 bits, so an offset close to the 32-bit maximum cannot wrap round
    // and pass.
    if (uint64_t(p) + 16 > boot0.data.size())
        return fail(fwgen_image_msg::LOG2_PTR_OUTSIDE, int(p), BOOT0_EXE, unsigned(boot0.data.size()));
    // Each value goes big-endian into the low half of its word, at p + 2, p + 6, p + 10 and p +
    // 14; the upper halves keep what failsafe.exe had. Sectors of 0x10000 and a flash of 0x400000
    // give 16, 1, 2 and 22.
    const uint16_t geometry[4] = {uint16_t(ceil_log2(S)), 1, 2, uint16_t(ceil_log2(flash.flash_size))};
    for (int i = 0; i < 4; ++i) put_be16(boot0.data.data() + p + 4 * i + 2, geometry[i]);
    boot0.set_offset(invariant_[0]->total_size());
    // Sector 1 begins the primary pointer sector, so the prolog and failsafe.exe together must fit
    // in one sector; filling it exactly is allowed.
    if (uint64_t(boot0.offset) + boot0.total_size() > S)
        return fail(fwgen_image_msg::INVARIANT_TOO_BIG, BOOT0_EXE, unsigned(boot0.offset + boot0.total_size()), S);
    // Must follow the geometry patch and the offset, since the patch alters bytes of this section.
    boot0.compute_crc();

    // With sectors of 0x10000 and a copy of 3 sectors, the first copy starts at 0x30000 and the
    // second at 0x60000, directly after the sectors of the first.
    primary_base = 3 * S;
    secondary_base = (image_sectors + 3) * S;
    return build_pointer_sector("PrimaryPointerSector0", S, primary_base) &&
           build_pointer_sector("SecondaryPointerSector0", 2 * S, secondary_base);
}

void TImage::add_crc_record(const ImSection& section, uint32_t base) {
    // Notes the start of the section and its last two words. A section of 0x50 bytes at offset
    // 0x200 with base 0x30000 gives 0x30200, 0x30248 and 0x3024C.
    const uint32_t at = base + section.offset, size = section.total_size();
    crc_records.push_back({{at, 0}, {at + size - 8, 0}, {at + size - 4, 0}});
}

// Runs after the layout, as it needs final offsets and bases. Without failsafe the single copy
// lies at 0, so section offsets are already flash positions.
void TImage::add_records() {
    const uint32_t guid_at = guids_->offset + SECTION_HEADER_SIZE;
    if (!options_.failsafe) {
        guid_records.push_back({guid_at, 0});
        add_crc_record(*guids_, 0);
        return;
    }
    guids_records.push_back({guid_at + primary_base, 0});
    guids_records.push_back({guid_at + secondary_base, 0});
    add_crc_record(*guids_, primary_base);
    add_crc_record(*guids_, secondary_base);
    // Entries 2 and 3 are the primary and secondary pointer sectors, after the invariant prolog
    // and failsafe.exe.
    for (size_t i = 2; i < 4; ++i) {
        vsd_records.push_back({invariant_[i]->offset + PS_VSD_OFFSET, 0});
        add_crc_record(*invariant_[i], 0);
    }
}

bool TImage::build(ParamDb& db, MultiFile& source) {
    params = &db;
    // Drops the results of an earlier build, including the raw pointers, which would dangle once
    // their sections are destroyed.
    invariant_.clear();
    sections_.clear();
    guid_records.clear();
    guids_records.clear();
    vsd_records.clear();
    crc_records.clear();
    prolog_ = nullptr;
    guids_ = info_ = nullptr;
    primary_base = secondary_base = 0;

    // The geometry decides where the copies and pointer sectors lie.
    if (!flash.is_flash) return fail("%s", fwgen_image_msg::NO_FLASH_GEOMETRY);
    if (flash.sector_size == 0) return fail("%s", fwgen_image_msg::ZERO_SECTOR_SIZE);
    // Set before any section is built, because add_guids and link_copy both choose by it.
    has_boot0 = source.find(BOOT0_EXE) != nullptr;
    if (options_.failsafe && !has_boot0)
        return fail(fwgen_image_msg::FAILSAFE_NO_BOOT0, BOOT0_EXE, source.path().c_str());
    // Checked here since add_exe expects the section to exist; the optional third stage is tested
    // right at its call.
    if (!source.find(BOOT2_EXE)) return fail(fwgen_image_msg::NO_BOOT2, BOOT2_EXE);

    auto prolog = std::make_unique<PrologSect>("PrologSection_PLL_EEPROMID", new_gen_);
    if (!fill_prolog(*prolog)) return false;
    prolog_ = prolog.get();
    // The prolog goes in first and so gets offset 0, the start of the copy.
    sections_.push_back(std::move(prolog));
    if (!add_exe(source, BOOT2_EXE, sections_)) return false;
    if (source.find(BOOT3_EXE) && !add_exe(source, BOOT3_EXE, sections_)) return false;
    add_configuration("StaticConfigurationCection0", boot2_cr);
    if (!options_.exp_rom_path.empty() &&
        !add_file_section(options_.exp_rom_path, SECT_ROM, "ExpansionROMSection"))
        return false;
    if (!options_.user_data_path.empty() &&
        !add_file_section(options_.user_data_path, SECT_USER_DATA, "UserDataSection"))
        return false;
    add_guids();
    if (options_.with_info) add_info();
    // Has to come after the boot stages are added: it moves section bytes out of the source, and a
    // boot stage with a CR-space address would then be copied empty.
    if (!add_crspace_sections(source)) return false;
    if (!options_.conf_path.empty() &&
        !add_file_section(options_.conf_path, SECT_FW_CONFIGURATION, "ConfFileSection"))
        return false;
    if (!link_copy()) return false;
    if (options_.failsafe && !build_failsafe_area(source)) return false;
    add_records();
    return true;
}

// With failsafe the same section objects are listed twice, at different positions. The pointers
// are borrowed from this image and end with it or with the next build.
std::vector<TImage::Block> TImage::blocks() const {
    std::vector<Block> out;
    for (const auto& s : invariant_) out.push_back({s.get(), s->offset});
    for (uint32_t base : options_.failsafe ? std::vector<uint32_t>{primary_base, secondary_base}
                                           : std::vector<uint32_t>{0})
        for (const auto& s : sections_) out.push_back({s.get(), base + s->offset});
    return out;
}

std::vector<uint8_t> TImage::flash_image() const {
    std::vector<uint8_t> out;
    for (const Block& b : blocks()) {
        // Fills the gap up to the block with 0xFF, for example the unused end of a pointer sector.
        // The second resize only makes room for bytes that the copy then overwrites.
        if (out.size() < b.position) out.resize(b.position, 0xFF);
        const std::vector<uint8_t> bytes = b.section->bytes();
        if (out.size() < b.position + bytes.size()) out.resize(b.position + bytes.size(), 0xFF);
        std::copy(bytes.begin(), bytes.end(), out.begin() + b.position);
    }
    return out;
}
