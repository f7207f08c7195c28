// The verify walk: checks every section of an image (invariant boot code,
// pointer sectors, BOOT2 stages and the section chain of each firmware image)
// and prints one line per section on the log channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/last_error.h"
#include "common/message_sink.h"
#include "fwburn/flash/image_source.h"
#include "hcaimage/prolog_layout.h"

namespace fwburn {

// One range the walk checked, for a report that scripts read.
struct CheckedRange {
    const char* copy = "";  // which part of the image: the walk's current VerifyRecord::copy
    std::string section;    // "BOOT2", "Pointer Sector", a type name; empty when its header was unreadable
    uint32_t start = 0;
    bool range_known = false;  // end and size were read (not for an unreadable or insane size)
    uint32_t end = 0;          // the last byte
    uint32_t size = 0;
    bool crc_known = false;  // the computed CRC
    uint16_t crc = 0;
    const char* result = "";  // one of the CHECK_ texts below
    std::string error;        // the failure's line, without its line end
};

inline constexpr char CHECK_OK[] = "ok";
inline constexpr char CHECK_READ_ERROR[] = "read error";
inline constexpr char CHECK_UNEXPECTED_SIZE[] = "unexpected size";
inline constexpr char CHECK_WRONG_CRC[] = "wrong CRC";
inline constexpr char CHECK_INVALID_SIGNATURE[] = "invalid signature";
inline constexpr char CHECK_CHAIN_LOOPS[] = "chain does not end";

// Names of the image parts that CheckedRange::copy takes.
inline constexpr char COPY_INVARIANT[] = "invariant";
inline constexpr char COPY_PRIMARY[] = "primary";
inline constexpr char COPY_SECONDARY[] = "secondary";
inline constexpr char COPY_IMAGE[] = "image";  // the one image of a short or new-generation source

// Every check of a walk, in walk order.
struct VerifyRecord {
    const char* copy = COPY_IMAGE;
    std::vector<CheckedRange> ranges;
};

// Where the walk prints its lines, and whether each OK line shows its CRC;
// with a record, every check also lands there.
struct VerifyOutput {
    MessageSink* out = &MessageSink::standard();
    bool print_crc = false;
    VerifyRecord* record = nullptr;
    static VerifyOutput silent() { return VerifyOutput{&MessageSink::silent(), false, nullptr}; }
};

// A general section the walk checked.
struct WalkedSection {
    uint32_t at = 0;  // its header
    uint32_t type = 0;
    uint32_t length_word = 0;
};

// What the walk leaves for other commands.
struct VerifyResult {
    bool form_known = false;  // the signature word was read, so failsafe and new_generation hold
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
