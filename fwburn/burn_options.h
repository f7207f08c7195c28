// The run options that fwburn's switches fill. The front end owns them and
// hands them down: the flash gets its options when it is opened, a verify walk
// and the questions get theirs when they are called, so nothing below the front
// end reads a global.
#pragma once

#include <cstdint>
#include <string>

#include "common/last_error.h"
#include "common/question.h"
#include "fwburn/flash/flash_device.h"
#include "hcaimage/hca_layout.h"

// Texts are empty when not given; the VSD and PSID have their own given-flags
// because an empty text may be given.
namespace fwburn {

struct BurnOptions {
    std::string device;  // -device; empty = none
    std::string image;   // -image; empty = none
    std::string vsd;     // -vsd, -vsd1
    bool vsd_given = false;
    std::string psid;  // -psid, -vsd2
    bool psid_given = false;
    uint64_t guids[GUID_COUNT] = {0, 0, 0, 0};  // -guid, -guids, -bsn
    bool guids_given = false;
    bool silent = false;           // -silent: no progress display
    bool use_image_ps = false;     // -use_image_ps: keep the image's VSD/PSID
    bool failsafe = true;          // cleared by -nofs
    bool skip_is = false;          // -skip_is: may skip the invariant sector
    bool single_image = true;      // cleared by -dual_image (alternating locations otherwise)
    bool clear_semaphore = false;  // -clear_semaphore
    bool json = false;             // --json: query and verify answer with one JSON object
    bool list_supported = false;   // --list-supported: list the adapters and flash parts instead of a command

    // What the flash, the verify walk and the questions are given.
    bool print_crc = false;      // -crc
    bool assume_yes = false;     // -yes
    bool no_erase = false;       // -noerase
    bool no_burn = false;        // -noburn
    bool unlock_bypass = false;  // -unlock
    bool byte_write = false;     // -bytewrite
    bool byte_mode = false;      // -byte_mode
};

// How fwburn's questions are answered: "y" is echoed under -yes.
QuestionMode question_mode(const BurnOptions& options);
// fwburn's yes/no question; a no leaves its reason in err.
bool ask(const char* question, const BurnOptions& options, LastError& err);
// The flash options the switches chose, with the firmware scratchpad address
// that FWBURN_USE_SCRATCHPAD names.
FlashOptions flash_options(const BurnOptions& options);

}  // namespace fwburn
