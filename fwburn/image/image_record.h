// The image information record, and the readers that query and the burn use
// to learn an image's kind, pointer sectors, GUIDs, VSD, PSID and version from
// any ImageSource (an image file or the flash alike).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/last_error.h"
#include "common/message_sink.h"
#include "fwburn/flash/image_source.h"
#include "fwburn/image/source_reads.h"
#include "hcaimage/hca_layout.h"

// What query gathers about one image (one for the image file, one for the flash
// during a burn).
namespace fwburn {

struct ImageInfo {
    bool failsafe = false;
    bool new_generation = false;  // no failsafe area; the prolog follows the signature
    bool info_read = false;  // the image information reader succeeded
    bool ps_read = false;    // a valid pointer sector was read
    uint32_t ps_address = 0;
    uint32_t image_start = 0;  // from the pointer sector; 0 for a short image
    uint64_t guids[MAX_GUIDS] = {};
    int guid_count = 0;  // GUIDs the image holds (fewer than four on old images; MACs not counted)
    char vsd[VSD_LEN + 1] = {};
    char psid[PSID_LEN + 1] = {};
    uint8_t is_version = 0;
    uint16_t fw_version[3] = {};  // major, minor, subminor
    bool fw_version_found = false;
    uint16_t device_id = 0;
    bool device_id_found = false;
    uint8_t chip_revision = 0;
};

// Image kind: failsafe and new-generation flags; for a failsafe source also the
// chip revision and I.S. version from its invariant sector's revision word.
bool read_image_kind(ImageSource& src, ImageInfo& info, LastError& err);
// Pointer sectors (failsafe sources): the first valid one of primary and
// secondary, its image start, VSD and PSID.
bool read_pointer_sectors(ImageSource& src, ImageInfo& info, LastError& err);
// Image information: FW ID, GUIDs and the Image Info section of the firmware
// image at info.image_start. An insane GUID count is also printed on out.
bool read_image_info(ImageSource& src, ImageInfo& info, LastError& err, MessageSink& out = MessageSink::standard());
// The three readers in order, as query and the burn run them.
bool read_image_record(ImageSource& src, ImageInfo& info, LastError& err, MessageSink& out = MessageSink::standard());

// Parses Image Info section data into info; the pointer sectors' PSID, when read,
// takes precedence over the entry's. A new-generation image, which has no
// pointer sector, takes its VSD from there too.
bool parse_image_info(const uint8_t* data, uint32_t length, ImageInfo& info, LastError& err);

}  // namespace fwburn
