/*
 * Wraps the two concrete image classes behind the RunImage interface and creates them for a run.
 * The factory methods turn a request and the run settings into an image's options. The wrapper
 * then passes init, apply_parameters and build straight to the image it holds, copying the error
 * text on failure. write comes last, because it copies the built sections or data and the header
 * records into an output object, which then writes through the run's OutputFiles.
 */
#include "fwgen/front/program_images.h"

#include "fwgen/image/switch_image.h"
#include "fwgen/image/timage.h"
#include "fwgen/output/adapter_output.h"
#include "fwgen/output/switch_output.h"
#include "fwgen/params/run_settings.h"

namespace {

// The operations every image kind shares, passed on with their error text.
template <typename Image>
class ImageRun : public RunImage {
public:
    // Builds the image in place from the arguments, since BaseImage deletes its copy constructor
    // and could not be passed in ready-made.
    template <typename... Args>
    explicit ImageRun(Args&&... args) : image_(std::forward<Args>(args)...) {}

    bool init(ParamDb& params) override { return check(image_.init(params)); }
    bool fw_version(uint32_t& major, uint32_t& minor, uint32_t& subminor) override {
        return check(image_.fw_version(major, minor, subminor));
    }
    bool apply_parameters(ParamDb& params, MultiFile& source) override {
        return check(image_.apply_parameters(params, source));
    }
    bool build(ParamDb& params, MultiFile& source) override { return check(image_.build(params, source)); }

protected:
    // The image and this wrapper each have their own error state. Callers see just the wrapper, so
    // a failure's text has to be copied across; ok itself is returned unchanged.
    bool check(bool ok) {
        if (!ok) fail_text(image_.err_text());
        return ok;
    }
    Image image_;
};

// The adapter flash image behind the run's interface; write hands its
// sections and header records to the adapter writers.
class AdapterRunImage : public ImageRun<TImage> {
public:
    using ImageRun::ImageRun;

    bool write(const std::string& path, const char* keyword, uint32_t device_id, OutputFiles& files) override {
        AdapterOutput out;
        out.failsafe = image_.failsafe();
        for (const auto* list : {&image_.invariant(), &image_.sections()}) {
            for (const auto& s : *list) {
                // Bytes are not produced here: the writer calls the stored function when it needs
                // them. The captured raw pointer stays valid because image_ owns the section and
                // outlives the local out.
                const ImSection* section = s.get();
                (list == &image_.sections() ? out.copy : out.invariant)
                    .push_back({section->name, section->offset,
                                [section](std::vector<uint8_t>& bytes) { section->serialize(bytes); }});
            }
        }
        out.primary_base = image_.primary_base;
        out.secondary_base = image_.secondary_base;
        // The failsafe area holds the invariant sector, failsafe.exe and the two pointer sectors.
        if (out.failsafe && out.invariant.size() == 4) {
            // Entries 2 and 3 are the pointer sectors because invariant keeps the image's own
            // order. The size test above protects these indexes; with another count the positions
            // keep their defaults.
            out.ps_position[0] = out.invariant[2].offset;
            out.ps_position[1] = out.invariant[3].offset;
        }
        out.header.guid = image_.guid_records;
        out.header.guids = image_.guids_records;
        out.header.vsd = image_.vsd_records;
        out.header.crc = image_.crc_records;
        // params is a null pointer until the image has been given its parameters, and the version
        // lines are then left out.
        if (image_.params) fill_version_lines(*image_.params, out.header);
        if (!out.write(path, keyword, device_id, &files)) return fail_text(out.err_text());
        return true;
    }
};

// The switch EEPROM image; write cuts its copies over the EEPROM table.
class SwitchRunImage : public ImageRun<SwitchImage> {
public:
    using ImageRun::ImageRun;

    bool write(const std::string& path, const char* keyword, uint32_t device_id, OutputFiles& files) override {
        SwitchOutput out;
        out.failsafe = image_.failsafe();
        out.data = image_.data();
        out.names = image_.names();
        out.eeprom_table = image_.eeprom_table;
        out.eeprom_count = image_.eeprom_count;
        // Reads the table and count from out, so both must be assigned before this line.
        out.header.eeproms = swimage::AddressConvertor::fromTable(out.eeprom_table.data(), out.eeprom_count);
        out.header.guid = image_.guid_records;
        out.header.sysguid = image_.sysguid_records;
        out.header.bsn = image_.bsn_records;
        out.header.crc = image_.crc_records;
        if (image_.params) fill_version_lines(*image_.params, out.header);
        if (!out.write(path, keyword, device_id, &files)) return fail_text(out.err_text());
        return true;
    }
};

}  // namespace

// The failsafe choice comes from the run settings and the trace flags from the request. The image
// keeps references to settings and out, so neither may be a temporary.
std::unique_ptr<RunImage> ProgramImages::switch_image(const ImageRequest& request, const RunSettings& settings,
                                                      MessageSink& out) {
    SwitchImageOptions options;
    options.failsafe = settings.failsafe;
    options.eeprom_debug = request.eeprom_debug;
    options.exe_debug = request.exe_debug;
    return std::make_unique<SwitchRunImage>(options, settings, out);
}

std::unique_ptr<RunImage> ProgramImages::adapter_image(const ImageRequest& request, const RunSettings& settings,
                                                       MessageSink& out) {
    TImageOptions options;
    options.device_id = request.device_id;
    options.failsafe = settings.failsafe;
    // The options hold plain strings, so a path that was not requested is replaced by the fallback
    // here.
    options.exp_rom_path = request.exp_rom_path.value_or("");
    options.user_data_path = request.user_data_path.value_or("");
    options.conf_path = request.conf_path.value_or("");
    options.with_info = request.with_info;
    options.vsd_swap = request.vsd_swap;
    return std::make_unique<AdapterRunImage>(options, settings, out);
}
