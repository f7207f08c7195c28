/*
 * Turns the parts recorded in an HcaImage into ImgWriter calls: the header fields first, then the
 * failsafe directive, then one block per part with that part's bytes at its flash address. The
 * erased gaps between parts get no block.
 */
#include "tests/support/hca_img_file.h"

#include "imgfile/img_writer.h"

namespace {

constexpr uint32_t PS_BYTES = 0x108;
constexpr uint32_t PS_VSD = 0x20;
constexpr uint32_t PS_LAST_CRC_WORD = 0x100;
constexpr uint32_t PS_CRC = 0x104;
constexpr uint32_t GUID_SECTION = 6;

}  // namespace

bool write_hca_img(const std::string& path, const HcaImage& image, uint32_t device_id) {
    ImgWriter out;
    if (!out.open(path)) return false;
    const uint32_t s = image.sector_size;
    const HcaPlacedImage& first = image.images.at(0);
    const HcaPlaced& guids = first.find(GUID_SECTION);
    ImgHeader header;
    header.device_id = device_id;
    header.guids.push_back({guids.data_at(), 0});
    // Both pointer sectors carry the VSD, at 0x10020 and 0x20020 when sectors are 0x10000 bytes.
    header.vsd = {{s + PS_VSD, 0}, {2 * s + PS_VSD, 0}};
    // Each entry gives the first word covered, the last word covered and the CRC word, which
    // follows directly.
    header.crc.push_back({{guids.at, 0}, {guids.crc_at() - 4, 0}, {guids.crc_at(), 0}});
    for (uint32_t ps : {s, 2 * s}) header.crc.push_back({{ps, 0}, {ps + PS_LAST_CRC_WORD, 0}, {ps + PS_CRC, 0}});
    out.empty_line();
    out.header(header);
    // at(1) throws std::out_of_range for a short image, which has one copy, so the image must be a
    // failsafe one.
    out.adapter_failsafe(s, first.start, 2 * s, image.images.at(1).start);
    const uint8_t* b = image.bytes.data();
    out.block("Invariant", 0, 0, b, image.invariant_boot.end());
    out.block("PPS", s, 0, b + s, PS_BYTES);
    out.block("SPS", 2 * s, 0, b + 2 * s, PS_BYTES);
    int copy = 0;
    for (const HcaPlacedImage& placed : image.images) {
        // The image's first words (PLL, FW ID, pointers) lie before its BOOT2 section.
        out.block("Image" + std::to_string(copy) + "_head", placed.start, 0, b + placed.start,
                  placed.sections.front().at - placed.start);
        int n = 0;
        for (const HcaPlaced& section : placed.sections)
            out.block("Image" + std::to_string(copy) + "_s" + std::to_string(n++), section.at, 0, b + section.at,
                      section.size);
        ++copy;
    }
    return out.close();
}
