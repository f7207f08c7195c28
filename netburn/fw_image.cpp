/*
 * Parses an image text file into sections and the positions to be patched, and fills those patches
 * into section bytes. Open checks the request, then ReadImg goes line by line: outside a section
 * lines go to Directive, inside one they are data until the end line. Positions pass through
 * Linear, which fixes the device map from then on, so map lines must come first. FillSection later
 * picks the fields and checksums that lie in its range and writes them in that order.
 */
#include "netburn/fw_image.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/be_words.h"
#include "common/crc16.h"
#include "hcaimage/hca_layout.h"
#include "devaccess/device_catalog.h"
#include "imgfile/field_type.h"
#include "imgfile/img_reader.h"
#include "imgfile/img_records.h"
#include "korva/korva_error.h"
#include "netburn/messages.h"

#define KORVA_UNIT "fwimage"

DeviceKind KindOfType(int device_type) {
    // An id missing from the catalog and a device with no remote interface both end as UNKNOWN.
    const devaccess::DeviceInfo* device = devaccess::find_device(uint32_t(device_type));
    switch (device ? device->remote : devaccess::RemoteInterface::NONE) {
    case devaccess::RemoteInterface::FLASH: return DeviceKind::ADAPTER;
    case devaccess::RemoteInterface::I2C: return DeviceKind::SWITCH;
    case devaccess::RemoteInterface::NONE: break;
    }
    return DeviceKind::UNKNOWN;
}

int TypeOfPartName(const std::string& name) {
    const devaccess::DeviceInfo* device = devaccess::find_image_type(name);
    // 0 stands for a name the catalog does not have; Directive stores it without raising.
    return device ? int(device->id) : 0;
}

void FwImage::Open(const std::string& path, bool write) {
    path_ = path;
    // The type is what follows the last dot of the whole path, and only all-lower or all-upper
    // case passes: a.img and a.IMG do, a.Img does not.
    const size_t dot = path.rfind('.');
    const std::string type = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (write) KORVA_FAIL(netburn_msg::ERR_OPEN_WRITE);
    if (type == "bin" || type == "BIN") KORVA_FAIL(netburn_msg::ERR_BIN_TYPE);
    if (type != "img" && type != "IMG") KORVA_FAIL(netburn_msg::ERR_FILE_TYPE, path.c_str());
    ReadImg();
}

void FwImage::ReadImg() {
    ImgLineReader in;
    if (!in.open(path_)) KORVA_FAIL(netburn_msg::ERR_CANT_OPEN, path_.c_str(), strerror(errno));
    const char* p = path_.c_str();
    // Null between sections, else the section being filled. A std::map keeps its elements in
    // place, so the pointer holds, and no section is added while one is open.
    FwSection* open = nullptr;
    std::string line;
    while (in.next(line)) {
        if (img_skipped_line(line)) continue;
        std::vector<std::string> words;
        for (std::string_view w : img_words(line)) words.emplace_back(w);
        if (words.empty()) continue;
        const int n = in.line_no();
        if (!open) {
            if (words[0] != img::START) {
                Directive(words, n);
                continue;
            }
            if (words.size() != 4) KORVA_FAIL(netburn_msg::ERR_DIRECTIVE_WORDS, p, n, words[0].c_str(), 4);
            const uint32_t address = Linear(words[2], words[3], n);
            AddSection(words[1], address, {});
            open = &sections_.at(address);
            continue;
        }
        if (words[0] == img::END) {
            if (words.size() != 2) KORVA_FAIL(netburn_msg::ERR_END_FORMAT, p, n);
            if (words[1] != open->name)
                KORVA_FAIL(netburn_msg::ERR_END_NAME, p, n, words[1].c_str(), open->name.c_str());
            // A burn writes a section to the one memory where it starts.
            if (open->address + uint64_t(open->bytes.size()) > DeviceEnd(map_, open->address))
                KORVA_FAIL(netburn_msg::ERR_SECTION_PAST_DEVICE, p, n, open->name.c_str(), open->bytes.size(),
                           open->address);
            open = nullptr;
            continue;
        }
        // Each word is one byte, so a section's size stays a multiple of four.
        if (words.size() % 4 != 0) KORVA_FAIL(netburn_msg::ERR_DATA_MULTIPLE, p, n);
        for (const std::string& w : words) {
            uint8_t byte = 0;
            if (!img_hex_byte(w, byte)) KORVA_FAIL(netburn_msg::ERR_DATA_BYTE, p, n, w.c_str());
            open->bytes.push_back(byte);
        }
    }
    // What an interrupted writer leaves: the last section cut short, the ones after it missing.
    if (open) KORVA_FAIL(netburn_msg::ERR_SECTION_UNENDED, p, open->name.c_str());
}

uint32_t FwImage::Linear(const std::string& offset, const std::string& device, int line) {
    uint32_t o = 0, d = 0;
    if (!img_hex_u32(offset, o)) KORVA_FAIL(netburn_msg::ERR_PARSE_OFFSET, path_.c_str(), line, offset.c_str());
    if (!img_hex_u32(device, d)) KORVA_FAIL(netburn_msg::ERR_PARSE_DEVICE, path_.c_str(), line, device.c_str());
    // The number must fit the uint8_t below: 0x100 would be cast to 0 and name another device.
    if (d > 0xFF) KORVA_FAIL(netburn_msg::ERR_DEVICE_WIDTH, path_.c_str(), line, device.c_str());
    map_used_ = true;
    return OffsetDev2Addr(map_, o, uint8_t(d));
}

void FwImage::Directive(const std::vector<std::string>& w, int line) {
    const char* p = path_.c_str();
    const std::string& what = w[0];
    auto need = [&](size_t count) {
        if (w.size() != count) KORVA_FAIL(netburn_msg::ERR_DIRECTIVE_WORDS, p, line, what.c_str(), int(count));
    };
    if (what == img::REPLACE) {
        if (w.size() > 1 && w[1] == img::FIELD_CRC) {
            need(8);
            const uint32_t a = Linear(w[2], w[3], line), b = Linear(w[4], w[5], line), c = Linear(w[6], w[7], line);
            // b is where the last 4-byte word of the range starts, so 4 is added to include it: a
            // = 0x100 and b = 0x1FC give a length of 0x100.
            crcs_.push_back({a, b - a + 4, c});
            return;
        }
        need(4);
        const int type = field_type(w[1]);
        if (type == 0) KORVA_FAIL(netburn_msg::ERR_REPLACE_TYPE, p, line, w[1].c_str());
        const uint32_t address = Linear(w[2], w[3], line);
        // The type is the one known so far: a DEVICE_TYPE line further down does not affect this
        // field. A BSN field that the device ignores stays out of fields_, so FillSection does not
        // ask for a value for it.
        const devaccess::DeviceInfo* device = devaccess::find_device(uint32_t(device_type_));
        if (type == FIELD_BSN && device && device->ignores_bsn) {
            printf(netburn_msg::WARN_REPLACE_IGNORED, w[1].c_str(), device_type_);
            return;
        }
        fields_.push_back({address, field_size(type), type});
        return;
    }
    if (what == img::DEVICE_TYPE) {
        need(2);
        device_type_ = TypeOfPartName(w[1]);
        return;
    }
    if (what == img::PS || what == img::IMAGE || what == img::SIGNATURE) {
        need(4);
        if (w[1] != "0" && w[1] != "1") KORVA_FAIL(netburn_msg::ERR_IMAGE_INDEX, p, line, what.c_str(), w[1].c_str());
        const int index = w[1] == "1";
        const uint32_t address = Linear(w[2], w[3], line);
        // A repeated PS or IMAGE line replaces the earlier address. A repeated signature raises,
        // because SetSignature also adds an entry to fields_ and the old one would stay there.
        if (what == img::PS) ps_[index] = address;
        else if (what == img::IMAGE) image_[index] = address;
        else if (signature_[index] != UNSET)
            KORVA_FAIL(netburn_msg::ERR_SIGNATURE_SET, p, line, index);
        else SetSignature(index, address);
        return;
    }
    if (what == img::DEVMAP) {
        need(3);
        // Addresses already placed would mean something else under a longer map.
        if (map_used_) KORVA_FAIL(netburn_msg::ERR_DEVMAP_LATE, p, line);
        uint32_t size = 0, device = 0;
        if (!img_hex_u32(w[1], size)) KORVA_FAIL(netburn_msg::ERR_PARSE_OFFSET, p, line, w[1].c_str());
        if (!img_hex_u32(w[2], device)) KORVA_FAIL(netburn_msg::ERR_PARSE_DEVICE, p, line, w[2].c_str());
        if (device > 0xFF) KORVA_FAIL(netburn_msg::ERR_DEVICE_WIDTH, p, line, w[2].c_str());
        map_.add(size, uint8_t(device));
    }
    // Version lines and anything else carry nothing the burn needs.
}

void FwImage::SetSignature(int index, uint32_t address) {
    signature_[index] = address;
    // Listed with the replace fields, so that FillSection puts the signature in along with them.
    fields_.push_back({address, field_size(FIELD_SIGNATURE), FIELD_SIGNATURE});
}

void FwImage::AddSection(const std::string& name, uint32_t address, std::vector<uint8_t> bytes) {
    if (sections_.count(address)) KORVA_FAIL(netburn_msg::ERR_EXISTING_SECTION, address);
    // sections_ is sorted by address, which FirstImageSectors relies on; order_ keeps the order of
    // the file for PrintStatus.
    sections_[address] = FwSection{name, address, std::move(bytes)};
    order_.push_back(address);
}

const FwSection& FwImage::SectionAt(uint32_t address) const {
    const auto s = sections_.find(address);
    if (s == sections_.end()) KORVA_FAIL(netburn_msg::ERR_NO_PS_SECTION, address, path_.c_str());
    return s->second;
}

uint32_t FwImage::Field(const uint32_t (&values)[2], const char* name, int index) const {
    // The index is checked before values is read with it; UNSET marks a position that has not been
    // given.
    if (index != 0 && index != 1) KORVA_FAIL(netburn_msg::ERR_FIELD_INDEX, name, index);
    if (values[index] == UNSET) KORVA_FAIL(netburn_msg::ERR_FIELD_UNSET, name, index, path_.c_str());
    return values[index];
}

std::vector<uint32_t> FwImage::FirstImageSectors() const {
    const uint32_t first = ImageAddr(0), second = ImageAddr(1);
    if (!sections_.count(first)) KORVA_FAIL(netburn_msg::ERR_NO_FIRST_SECTOR, first, path_.c_str());
    std::vector<uint32_t> addresses;
    // With images at 0x1000 and 0x8000 and sections at 0x1000, 0x4000 and 0x8000, the first two
    // are returned. A second image at or below the first gives an empty list.
    for (auto s = sections_.find(first); s != sections_.end() && s->first < second; ++s) addresses.push_back(s->first);
    return addresses;
}

std::vector<ReplaceField> FwImage::ReplaceFields(uint32_t address, uint32_t size) const {
    std::vector<ReplaceField> found;
    // 64 bits, so that a range ending at 4 GB does not wrap to 0.
    const uint64_t end = uint64_t(address) + size;
    for (const ReplaceField& f : fields_) {
        if (f.address < address || f.address >= end) continue;
        // For address 0x100 and size 0x40, a 4-byte field at 0x13C ends exactly at the limit and
        // fits, one at 0x13E raises, and one at 0x140 was skipped above.
        if (f.address + uint64_t(f.size) > end)
            KORVA_FAIL(netburn_msg::ERR_FIELD_CROSSES, f.address, unsigned(f.type), address, size);
        found.push_back(f);
    }
    return found;
}

std::vector<ReplaceCrc> FwImage::ReplaceCrcs(uint32_t address, uint32_t size) const {
    std::vector<ReplaceCrc> found;
    const uint64_t end = uint64_t(address) + size;
    for (const ReplaceCrc& c : crcs_) {
        if (c.first < address || c.first >= end) continue;
        // Both the covered bytes and the place of the result have to lie in the range, because
        // FillSection reads and writes them in one buffer.
        if (c.first + uint64_t(c.length) > end || c.crc_address < address || c.crc_address + uint64_t(4) > end)
            KORVA_FAIL(netburn_msg::ERR_CRC_CROSSES, c.first, c.length, address, size);
        found.push_back(c);
    }
    return found;
}

// Fields go in first and checksums after, as a checksum may cover a field just written. A false
// from value stops at once and leaves bytes partly filled, with no checksum updated.
bool FwImage::FillSection(uint32_t from, std::vector<uint8_t>& bytes, const FieldValue& value) const {
    const uint32_t size = uint32_t(bytes.size());
    for (const ReplaceField& f : ReplaceFields(from, size)) {
        std::vector<uint8_t> v;
        // value is not asked for a signature; it gets the same constant each time.
        if (f.type == FIELD_SIGNATURE) {
            v.resize(4);
            put_be32(v.data(), FAILSAFE_SIGNATURE);
        } else if (!value(f, v)) {
            return false;
        }
        // Cuts or zero-pads the value to the field's size; ReplaceFields has made sure that many
        // bytes fit in the buffer.
        v.resize(f.size, 0);
        std::copy(v.begin(), v.end(), bytes.begin() + (f.address - from));
    }
    // Checksums are computed in the order of their lines, so one that covers another's location
    // sees the new value only if it comes later in the file.
    for (const ReplaceCrc& c : ReplaceCrcs(from, size))
        put_be32(bytes.data() + (c.crc_address - from), Crc16::of_bytes(bytes.data() + (c.first - from), c.length));
    return true;
}

uint32_t FwImage::TotalSize() const {
    uint64_t total = 0;
    for (const auto& [address, s] : sections_) total += s.bytes.size();
    return uint32_t(total);
}

void FwImage::PrintStatus() const {
    printf(netburn_msg::STATUS_HEAD, path_.c_str());
    printf(netburn_msg::STATUS_RULE);
    printf(netburn_msg::STATUS_SECTIONS);
    printf(netburn_msg::STATUS_SECTION_HEAD, "Name", "Addr", "Dev:Offset", "Size");
    for (uint32_t address : order_) {
        const FwSection& s = sections_.at(address);
        uint32_t offset = 0;
        uint8_t device = 0;
        // Sections are stored by linear address; the device and offset shown are worked back
        // through the map, with device 0 for an empty one.
        Addr2OffsetDev(map_, address, offset, device);
        printf(netburn_msg::STATUS_SECTION, s.name.c_str(), address, unsigned(device), offset,
               unsigned(s.bytes.size()));
    }
    printf("\n");
    printf(netburn_msg::STATUS_DEVMAP);
    printf(netburn_msg::STATUS_DEVMAP_HEAD);
    int index = 0;
    // Without DEVMAP lines the table has its headings and no rows.
    for (const swimage::EepromEntry& e : map_.entries())
        printf(netburn_msg::STATUS_DEVMAP_ENTRY, index++, unsigned(e.i2cAddress), e.size);
    printf("\n");
}
