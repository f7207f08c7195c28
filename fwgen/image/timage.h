// The adapter flash image: one image copy of sections (prolog, boot stages,
// configuration, GUIDs, Image Info, CR-space data, jump table, ...) and, when
// failsafe, the invariant sector with failsafe.exe, two pointer sectors and two
// copies of the image.
//
// Use: TImage image(options, settings, out); image.init(db); [fill the parameters];
// image.apply_parameters(db, source); image.build(db, source); then write what
// blocks() / flash_image() and the records give.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devaccess/device_catalog.h"
#include "fwgen/image/base_image.h"
#include "fwgen/image/im_section.h"
#include "imgfile/img_records.h"

struct TImageOptions {
    uint32_t device_id = devaccess::VT23108;
    // The run's failsafe setting: off with -nofs, and always off on
    // new-generation devices (see failsafe_for()).
    bool failsafe = true;
    std::string exp_rom_path;    // -exp_rom; empty: none
    std::string user_data_path;  // -user_data; empty: none
    std::string conf_path;       // the first -conf file unless -no_conf_sect; empty: none
    bool with_info = true;       // false with -no_info_sect
    bool vsd_swap = true;        // false with -no_vsd_swap
};

class TImage : public BaseImage {
public:
    using Sections = std::vector<std::unique_ptr<ImSection>>;

    TImage(TImageOptions options, const RunSettings& settings, MessageSink& out);

    // The run's failsafe flag: requested and not a new-generation device.
    static bool failsafe_for(uint32_t device_id, bool requested);

    // Declares the built-in PSID and product_ver parameters when the
    // definitions lack them. Always true.
    bool init(ParamDb& params) override;
    // FW."Major Rev ID", "Minor Rev ID", "SubMinor rev ID".
    bool fw_version(uint32_t& major, uint32_t& minor, uint32_t& subminor) override;
    // Lays out the copy and, when failsafe, the failsafe area, and leaves the
    // records for the text image header. Call after apply_parameters. The
    // bytes of the source's CR-space sections move into the image: the source
    // serves one build.
    bool build(ParamDb& params, MultiFile& source) override;

    // After build.
    const TImageOptions& options() const { return options_; }
    bool failsafe() const { return options_.failsafe; }
    // The failsafe area (empty when not failsafe): invariant sector,
    // failsafe.exe, primary and secondary pointer sector; offsets are flash positions.
    const Sections& invariant() const { return invariant_; }
    // One image copy; offsets are from the copy's start.
    const Sections& sections() const { return sections_; }
    const GpSect* guids() const { return guids_; }
    uint32_t primary_base = 0;    // flash position of the first copy (0 without failsafe)
    uint32_t secondary_base = 0;  // of the second copy (failsafe only)
    uint32_t image_size = 0;      // bytes of one copy, a multiple of 4
    uint32_t image_sectors = 0;   // flash sectors one copy takes
    bool has_boot0 = false;       // the source holds failsafe.exe

    // Records for the text image header, in the order they were added.
    std::vector<ReplaceRecord> guid_records;   // without failsafe: the GUIDs
    std::vector<ReplaceRecord> guids_records;  // failsafe: the GUIDs of each copy
    std::vector<ReplaceRecord> vsd_records;    // failsafe: the VSD of each pointer sector
    std::vector<CrcRecord> crc_records;

    // A section at its flash position.
    struct Block {
        const ImSection* section;
        uint32_t position;
    };
    // Every section in the order the image is written: the failsafe area at 0,
    // then the copy at primary_base and, failsafe, again at secondary_base.
    std::vector<Block> blocks() const;
    // The image as the flash holds it: each block's bytes at its position,
    // 0xFF in the gaps, ending with the last byte of the last block.
    std::vector<uint8_t> flash_image() const;

private:
    bool required(const char* name, Param*& param);
    bool fill_prolog(PrologSect& prolog);
    bool parse_revision(uint32_t& revision);
    bool add_exe(const MultiFile& source, const char* name, Sections& into);
    void add_configuration(const char* name, std::map<uint32_t, CrInitBlocks>& cr);
    bool add_file_section(const std::string& path, uint32_t type, const char* name);
    void add_guids();
    void add_info();
    bool add_crspace_sections(MultiFile& source);
    bool link_copy();
    bool build_failsafe_area(const MultiFile& source);
    bool build_pointer_sector(const char* name, uint32_t position, uint32_t image_position);
    void add_crc_record(const ImSection& section, uint32_t base);
    void add_records();

    TImageOptions options_;
    bool new_gen_ = false;
    Sections invariant_;
    Sections sections_;
    PrologSect* prolog_ = nullptr;
    GpSect* guids_ = nullptr;
    GpSect* info_ = nullptr;
};
