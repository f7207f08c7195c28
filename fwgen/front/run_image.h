// What the run needs of an image, whatever its kind, and the factory that
// makes the image for the device of the run. The program binds the adapter
// and switch images; tests may bind images of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/last_error.h"

class MessageSink;
class MultiFile;
class OutputFiles;
class ParamDb;
struct RunSettings;

class RunImage : public LastError {
public:
    virtual ~RunImage() = default;
    // Checks and completes the parameters before any value is assigned.
    virtual bool init(ParamDb& params) = 0;
    virtual bool fw_version(uint32_t& major, uint32_t& minor, uint32_t& subminor) = 0;
    virtual bool apply_parameters(ParamDb& params, MultiFile& source) = 0;
    virtual bool build(ParamDb& params, MultiFile& source) = 0;
    // keyword: the -format text, or nullptr for none. The files are opened
    // through files and put in place when the run commits them.
    virtual bool write(const std::string& path, const char* keyword, uint32_t device_id, OutputFiles& files) = 0;
};

struct ImageRequest {
    uint32_t device_id = 0;
    std::optional<std::string> exp_rom_path;   // adapters only
    std::optional<std::string> user_data_path;  // adapters only
    std::optional<std::string> conf_path;       // embedded in adapter images
    bool with_info = true;
    bool vsd_swap = true;
    bool eeprom_debug = false;  // the switch image's traces
    bool exe_debug = false;
};

// A factory that cannot make the image returns nullptr with the reason in err().
// The image reads the run's settings and prints through its output; both
// outlive the image.
class ImageFactory : public LastError {
public:
    virtual ~ImageFactory() = default;
    virtual std::unique_ptr<RunImage> switch_image(const ImageRequest& request, const RunSettings& settings,
                                                   MessageSink& out) = 0;
    virtual std::unique_ptr<RunImage> adapter_image(const ImageRequest& request, const RunSettings& settings,
                                                    MessageSink& out) = 0;
};
