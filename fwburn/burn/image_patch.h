// The patches of an image file's bytes before they are burnt: the board's
// GUIDs into every firmware image, its VSD and PSID into both pointer sectors,
// each with its CRC made good again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/be_words.h"
#include "common/message_sink.h"
#include "common/question.h"
#include "fwburn/image/image_record.h"
#include "hcaimage/hca_layout.h"

class ImagePatch {
public:
    // Prints through out; questions follow the yes mode.
    ImagePatch(std::vector<uint8_t>& image, MessageSink& out, const QuestionMode& questions)
        : image_(image), out_(out), questions_(questions) {}

    // Writes the GUIDs into every firmware image of the buffer: the given ones
    // (asking first when interactive) or else the flash's.
    bool patch_guids(const uint64_t* given, const uint64_t* current, bool interactive, int ports, bool failsafe,
                     uint32_t sector);
    // Fills both pointer sectors' VSD and PSID fields, asking before a PSID
    // changes: the given texts (null = not given), else the image's PSID and
    // the flash's VSD.
    bool patch_vsd_psid(const std::string* vsd, const std::string* psid, const ImageInfo& image,
                        const ImageInfo& flash, uint32_t sector);

private:
    bool inside(uint64_t at, uint64_t length) const { return at + length <= image_.size(); }
    uint32_t word(uint32_t at) const { return get_be32(image_.data() + at); }
    bool signed_ps(uint32_t at) const { return inside(at, PS_SIZE) && word(at + PS_SIGNATURE_OFFSET) == FAILSAFE_SIGNATURE; }
    // Where one firmware image of the buffer keeps its GUIDs.
    struct GuidPlace {
        uint32_t data = 0;  // the first GUID's high word
        int count = 0;
    };
    bool find_guids(const char* name, uint32_t start, std::vector<GuidPlace>& places);
    void write_text_field(uint32_t at, size_t length, const std::string& text);
    void print_guid_lines(const uint64_t* guids, int ports, int count);
    bool ask(const char* question) {
        LastError answer;
        return ask_question(question, questions_, answer);
    }

    std::vector<uint8_t>& image_;
    MessageSink& out_;
    QuestionMode questions_;
};
