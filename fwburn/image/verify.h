// The verify walk: checks every section of an image (invariant boot code,
// pointer sectors, BOOT2 stages and the section chain of each firmware image)
// and prints one line per section on the log channel.
#pragma once

#include <cstdint>
#include <vector>

#include "common/last_error.h"
#include "common/message_sink.h"
#include "fwburn/flash/image_source.h"
#include "hcaimage/prolog_layout.h"

// Where the walk prints its lines, and whether each OK line shows its CRC.
namespace fwburn {

struct VerifyOutput {
    MessageSink* out = &MessageSink::standard();
    bool print_crc = false;
    static VerifyOutput silent() { return VerifyOutput{&MessageSink::silent(), false}; }
};

// A general section the walk checked.
struct WalkedSection {
    uint32_t at = 0;  // its header
    uint32_t type = 0;
    uint32_t length_word = 0;
};

// What the walk leaves for other commands.
struct VerifyResult {
    bool failsafe = false;
    bool new_generation = false;  // one image at 0, its prolog after the signature
    // One past the furthest section checked: how much of the source holds the image.
    uint32_t image_end = 0;
    // Data of the FW Configuration sections, in walk order.
    std::vector<uint8_t> fw_config;
    // The general sections whose CRC held, in walk order.
    std::vector<WalkedSection> sections;
};

// Walks the whole source. Fails when no image can boot from it: a bad invariant
// boot code, a bad section in an image that a valid pointer sector points to, or
// (failsafe) no valid pointer sector at all. err holds the failing line's text.
bool verify_image(ImageSource& src, VerifyResult& result, LastError& err, const VerifyOutput& output = {});

// Checks the pointer sector at address (signature, then CRC); when valid, prints
// its OK line and hands back the firmware image start it gives.
bool check_pointer_sector(ImageSource& src, uint32_t address, const char* prefix, uint32_t& image_start,
                          LastError& err, const VerifyOutput& output = {});

// Walks the firmware image at start, whose prolog has the given layout: BOOT2,
// then the section chain.
bool verify_fw_image(ImageSource& src, uint32_t start, const PrologLayout& layout, const char* prefix,
                     VerifyResult& result, LastError& err, const VerifyOutput& output = {});

// Checks the pointer sector at address and walks the image it points to; the
// failsafe burn uses it, silently, on the flash.
bool verify_pointed_image(ImageSource& src, uint32_t ps_address, const char* prefix, VerifyResult& result,
                          LastError& err, const VerifyOutput& output = {});

}  // namespace fwburn
