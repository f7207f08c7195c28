// The board's own fields written into an image before it is burnt: its GUIDs
// in every firmware image, and the VSD and PSID of both pointer sectors. Only
// the buffer in memory changes; the flash is not touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/be_words.h"
#include "common/last_error.h"
#include "common/message_sink.h"
#include "common/question.h"
#include "fwburn/image/file_image.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/verify.h"

// One firmware image of the buffer as the burn takes it: where its pointer
// sector places it, and the sections its walk found there.
namespace fwburn {

struct FwImage {
    bool present = false;  // false: its pointer sector is not signed
    uint32_t start = 0;
    PrologLayout layout;
    VerifyResult walk;
};

// The firmware images the burn takes from the buffer. A signed pointer sector
// must be sound, its image must walk, and the size it gives must hold the whole
// section chain inside the file: the failsafe burn copies exactly that many
// bytes and the VSD/PSID patch signs the sector anew, so a damaged one would
// otherwise reach the flash as a signed, truncated image. An unsigned one is
// left to the GUID patch and the failsafe burn, which refuse it.
bool find_fw_images(FileImage& file, const ImageInfo& kind, uint32_t sector, FwImage images[2], LastError& err);

class ImagePatch {
public:
    // Questions are asked on the terminal as the mode says; everything else is
    // printed to out.
    ImagePatch(std::vector<uint8_t>& image, const QuestionMode& questions, MessageSink& out)
        : image_(image), questions_(questions), out_(out) {}

    // Writes the GUIDs into every firmware image of the buffer: the given ones
    // (asking first when interactive) or else the flash's.
    bool patch_guids(const uint64_t* given, const uint64_t* current, bool interactive, int ports, bool failsafe,
                     const FwImage images[2]);
    // Fills both pointer sectors' VSD and PSID fields, asking before a PSID
    // changes. A null text is one not given: the PSID then stays the image's and
    // the VSD becomes the flash's (blank when the flash has none).
    bool patch_vsd_psid(const std::string* vsd, const std::string* psid, const ImageInfo& image, const ImageInfo& flash,
                        uint32_t sector);

private:
    // Where one firmware image of the buffer keeps its GUIDs.
    struct GuidPlace {
        uint32_t data = 0;   // the first GUID's high word
        int count = 0;       // GUIDs to write
        uint32_t words = 0;  // the section's data: the GUIDs and any MAC addresses after them
    };

    bool inside(uint64_t at, uint64_t length) const { return at + length <= image_.size(); }
    uint32_t word(uint32_t at) const { return get_be32(image_.data() + at); }
    bool ask(const char* question);
    void print_guid_lines(const uint64_t* guids, int ports, int count);
    bool find_guids(const char* name, const FwImage& image, std::vector<GuidPlace>& places);
    void write_text_field(uint32_t at, size_t length, const std::string& text);

    std::vector<uint8_t>& image_;
    QuestionMode questions_;
    MessageSink& out_;
};

}  // namespace fwburn
