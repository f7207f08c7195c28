// The image class of the image creator: the parameter placement and CR-space
// initialisation that both image kinds share. TImage (adapter flash images)
// derives from it; the output writers work on what a built image exposes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/last_error.h"
#include "fwgen/image/cr_init_blocks.h"

class MessageSink;
class MultiFile;
class Param;
class ParamDb;
struct RunSettings;

// The flash geometry that the definitions give (FW._Is_Flash and its siblings).
struct FlashInfo : LastError {
    bool is_flash = false;
    uint32_t sector_size = 0;  // bytes
    uint32_t flash_size = 0;   // bytes
    uint32_t banks = 0;
};

// A special area: byte buffers by tag, filled by dummy parameters with a tag.
using SpecialArea = std::map<int32_t, std::vector<uint8_t>>;

class BaseImage : public LastError {
public:
    // The image warns and traces by the run's settings, through its output;
    // both outlive the image.
    BaseImage(bool rmw_all_words, const RunSettings& settings, MessageSink& out)
        : rmw_all(rmw_all_words), settings_(settings), out_(out) {}
    virtual ~BaseImage() = default;
    BaseImage(const BaseImage&) = delete;
    BaseImage& operator=(const BaseImage&) = delete;

    // Checks and completes the parameters before any value is assigned.
    virtual bool init(ParamDb& params) = 0;
    // Places every parameter value: CR-space fields into main_cr / boot2_cr
    // (then built into their lists), c parameters into the bytes of their
    // executable in source, tagged dummies into the special areas. Call once,
    // after the values are final and before build.
    bool apply_parameters(ParamDb& params, MultiFile& source);
    // Lays out the image.
    virtual bool build(ParamDb& params, MultiFile& source) = 0;
    // The firmware version that the definitions give.
    virtual bool fw_version(uint32_t& major, uint32_t& minor, uint32_t& subminor) = 0;

    ParamDb* params = nullptr;
    const bool rmw_all;  // every CR-space word as a read-modify-write triple
    // By GEO id, in unsigned order (so DEFAULT_GEO comes last).
    std::map<uint32_t, CrInitBlocks> main_cr;
    std::map<uint32_t, CrInitBlocks> boot2_cr;
    std::map<uint32_t, SpecialArea> special;
    FlashInfo flash;

protected:
    const RunSettings& settings_;
    MessageSink& out_;

    // Reads the flash geometry into flash; false with the reason in err().
    bool read_flash_info();
    // The parameter's value at DEFAULT_GEO; false when it is missing (naming
    // it) or cannot be read as a number.
    bool required_u32(const char* name, uint32_t& value);
    // As required_u32, with fallback when the parameter does not exist.
    bool optional_u32(const char* name, uint32_t fallback, uint32_t& value);
    // Value text at DEFAULT_GEO; false when it cannot be read.
    bool param_text(Param& param, std::string& text);
    // The three version numbers from the parameters of those names.
    bool read_version(const char* const names[3], uint32_t& major, uint32_t& minor, uint32_t& subminor);

private:
    bool place_crspace(Param& param);
    bool place_c(Param& param, MultiFile& source);
    bool place_dummy(Param& param);
};
