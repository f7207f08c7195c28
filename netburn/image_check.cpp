#include "netburn/image_check.h"

#include <algorithm>
#include <cstring>

#include "common/be_words.h"
#include "devaccess/device_catalog.h"
#include "eeburn/device/eeprom_base.h"
#include "eeburn/image/eeprom_image.h"
#include "fwburn/flash/image_source.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/verify.h"
#include "hcaimage/hca_layout.h"
#include "hcaimage/prolog_layout.h"
#include "imgfile/field_type.h"
#include "korva/korva_error.h"
#include "netburn/messages.h"
#include "swimage/switch_layout.h"

#define KORVA_UNIT "fwimage"

using namespace fwburn;
using namespace eeburn;

namespace {

// An adapter copy in memory as the verify walk reads a flash.
class LaidOutFlash : public ImageSource {
public:
    explicit LaidOutFlash(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool read(uint32_t address, void* buffer, uint32_t length, bool = false) override {
        if (uint64_t(address) + length > bytes_.size())
            return fail(netburn_msg::TXT_CHECK_PAST_END, length, address, bytes_.size());
        memcpy(buffer, bytes_.data() + address, length);
        return true;
    }
    bool read4(uint32_t address, uint32_t* word) override { return read(address, word, 4); }
    uint32_t get_sector_size() override { return failsafe_sector_size(bytes_.data(), bytes_.size()); }
    uint32_t get_size() override { return uint32_t(bytes_.size()); }

private:
    const std::vector<uint8_t>& bytes_;
};

// A switch copy in memory as the EEPROM scan reads a switch: each EEPROM of
// the image's device map in its own place of the linear bytes.
class LaidOutEeproms : public EepromBase {
public:
    LaidOutEeproms(const std::vector<uint8_t>& bytes, const DeviceMap& map) : bytes_(bytes), map_(map) {}
    bool read(uint8_t i2cAddress, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) override {
        uint64_t base = 0;
        const swimage::EepromEntry* e = map_.find(i2cAddress, &base);
        if (!e) return fail(netburn_msg::TXT_CHECK_NO_EEPROM, unsigned(i2cAddress));
        if (uint64_t(offset) + size > e->size)
            return fail(netburn_msg::TXT_CHECK_PAST_EEPROM, size, unsigned(i2cAddress), offset, e->size);
        // Past the last section the memory is as erased.
        for (uint64_t at = base + offset; at < base + offset + size; ++at)
            out.push_back(at < bytes_.size() ? bytes_[at] : 0xFF);
        return true;
    }

private:
    const std::vector<uint8_t>& bytes_;
    const DeviceMap& map_;
};

// A device's values as the check fills them in: unlike the file's own, they
// differ from what the file holds, so a field placed where a CRC the burn does
// not recompute covers it fails that CRC, and the identity can be looked for
// where the firmware reads it.
constexpr uint64_t CHECK_GUID = 0x00F1E2D3C4B5A690;
constexpr char CHECK_TEXT[] = "netburn image check";

bool check_value(const ReplaceField& f, std::vector<uint8_t>& value) {
    value.assign(f.size, 0);
    auto put_guid = [&](size_t at, uint64_t g) {
        put_be32(value.data() + at, uint32_t(g >> 32));
        put_be32(value.data() + at + 4, uint32_t(g));
    };
    switch (f.type) {
    case FIELD_GUIDS:
        for (int i = 0; i < 4; ++i) put_guid(8 * size_t(i), CHECK_GUID + uint64_t(i));
        break;
    case FIELD_GUID: put_guid(0, CHECK_GUID); break;
    case FIELD_SYSGUID: put_guid(0, CHECK_GUID + 3); break;
    default: std::copy_n(CHECK_TEXT, std::min(sizeof CHECK_TEXT - 1, value.size()), value.begin());
    }
    return true;
}

// Whether the image has the burn fill in a field of the type.
bool has_field(const FwImage& image, int type) {
    return std::any_of(image.Fields().begin(), image.Fields().end(),
                       [&](const ReplaceField& f) { return f.type == type; });
}

// Places the section at `from` (filled as a burn fills it) at `to`.
void place(const FwImage& image, uint32_t from, uint32_t to, std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes = image.Sections().at(from).bytes;
    image.FillSection(from, bytes, check_value);
    if (out.size() < to + uint64_t(bytes.size())) out.resize(to + size_t(bytes.size()), 0xFF);
    std::copy(bytes.begin(), bytes.end(), out.begin() + to);
}

// The whole file as a plain burn writes it.
std::vector<uint8_t> plain_layout(const FwImage& image) {
    std::vector<uint8_t> out;
    for (const auto& [address, s] : image.Sections()) place(image, address, address, out);
    return out;
}

// The file with copy c burnt over it as a failsafe burn writes it.
std::vector<uint8_t> copy_layout(const FwImage& image, int copy) {
    std::vector<uint8_t> out = plain_layout(image);
    const uint32_t shift = image.ImageAddr(copy) - image.ImageAddr(0);
    for (uint32_t a : image.FirstImageSectors()) place(image, a, a + shift, out);
    return out;
}

void put_word(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
    if (bytes.size() < at + uint64_t(4)) bytes.resize(at + size_t(4), 0xFF);
    put_be32(bytes.data() + at, value);
}

const char* copy_name(int copy) { return copy == 0 ? netburn_msg::CHECK_COPY_FIRST : netburn_msg::CHECK_COPY_SECOND; }

// The device's GUIDs must land where its firmware reads them: the GUID
// section that the image's pointer leads to.
void check_adapter_guids(const FwImage& image, LaidOutFlash& flash, const char* name) {
    const bool guids = has_field(image, FIELD_GUIDS);
    if (!guids && !has_field(image, FIELD_GUID)) return;
    ImageInfo info;
    LastError err;
    read_image_record(flash, info, err, MessageSink::silent());
    const int count = guids ? 4 : 1;
    bool found = info.info_read && info.guid_count >= count;
    for (int i = 0; found && i < count; ++i) found = info.guids[i] == CHECK_GUID + uint64_t(i);
    if (!found) KORVA_FAIL(netburn_msg::ERR_IMAGE_CHECK, name, netburn_msg::TXT_GUIDS_ELSEWHERE);
}

void check_adapter(const FwImage& image, bool failsafe) {
    if (!failsafe) {
        const std::vector<uint8_t> bytes = plain_layout(image);
        LaidOutFlash flash(bytes);
        VerifyResult result;
        LastError err;
        if (!verify_image(flash, result, err, VerifyOutput::silent()))
            KORVA_FAIL(netburn_msg::ERR_IMAGE_CHECK, netburn_msg::CHECK_COPY_ONLY, err.err());
        check_adapter_guids(image, flash, netburn_msg::CHECK_COPY_ONLY);
        return;
    }
    for (int copy : {0, 1}) {
        std::vector<uint8_t> bytes = copy_layout(image, copy);
        // The copy burnt is the one the device boots from afterwards.
        put_word(bytes, image.SignatureAddr(copy), FAILSAFE_SIGNATURE);
        put_word(bytes, image.SignatureAddr(1 - copy), 0);
        LaidOutFlash flash(bytes);
        VerifyResult result;
        LastError err;
        if (!verify_image(flash, result, err, VerifyOutput::silent()))
            KORVA_FAIL(netburn_msg::ERR_IMAGE_CHECK, copy_name(copy), err.err());
        if (!result.failsafe) KORVA_FAIL(netburn_msg::ERR_IMAGE_CHECK, copy_name(copy), netburn_msg::TXT_NOT_FAILSAFE_IMAGE);
        check_adapter_guids(image, flash, copy_name(copy));
    }
}

// Scans the switch copy at a linear address; its EEPROM table must be the
// image's device map, since the burn places every section by the map and the
// switch reads them by the table.
void check_switch_copy(const FwImage& image, const std::vector<uint8_t>& bytes, uint32_t at, const char* name) {
    uint32_t offset = 0;
    uint8_t eeprom = 0;
    Addr2OffsetDev(image.Map(), at, offset, eeprom);
    if (offset != 0) KORVA_FAIL(netburn_msg::ERR_IMAGE_CHECK, name, netburn_msg::TXT_COPY_NOT_AT_EEPROM_START);
    LaidOutEeproms eeproms(bytes, image.Map());
    EepromImage scanned;
    LastError err;
    if (!scan(eeproms, eeprom, scanned, nullptr, false, err)) KORVA_FAIL(netburn_msg::ERR_IMAGE_CHECK, name, err.err());
    std::vector<swimage::EepromEntry> table;
    for (const swimage::EepromEntry& e : scanned.convertor.entries())
        if (e.size != 0 || e.i2cAddress != 0) table.push_back(e);
    const auto& map = image.Map().entries();
    bool same = table.size() == map.size();
    for (size_t i = 0; same && i < map.size(); ++i)
        same = table[i].i2cAddress == map[i].i2cAddress && table[i].size == map[i].size;
    if (!same) KORVA_FAIL(netburn_msg::ERR_IMAGE_CHECK, name, netburn_msg::TXT_TABLE_NOT_MAP);

    // The device's GUIDs must land in the special fields the switch reads them from.
    const struct {
        int type;
        uint32_t id;
        uint64_t value;
    } identity[] = {{FIELD_GUID, swimage::FIELD_NODE_GUID, CHECK_GUID},
                    {FIELD_SYSGUID, swimage::FIELD_SYSTEM_IMAGE_GUID, CHECK_GUID + 3}};
    bool fields_read = false;
    for (const auto& want : identity) {
        if (!has_field(image, want.type)) continue;
        if (!fields_read && !getSpecialFields(scanned, err)) KORVA_FAIL(netburn_msg::ERR_IMAGE_CHECK, name, err.err());
        fields_read = true;
        const auto field = scanned.fields.find(want.id);
        if (field == scanned.fields.end() || field->second.bytes.size() != 8 ||
            (uint64_t(get_be32(field->second.bytes.data())) << 32 | get_be32(field->second.bytes.data() + 4)) !=
                want.value)
            KORVA_FAIL(netburn_msg::ERR_IMAGE_CHECK, name, netburn_msg::TXT_GUIDS_ELSEWHERE);
    }
}

void check_switch(const FwImage& image, bool failsafe) {
    const devaccess::DeviceInfo* device = devaccess::find_device(uint32_t(image.DeviceType()));
    const bool two_copies = failsafe && device && device->failsafe_burn == devaccess::RemoteBurn::SWITCH_FAILSAFE;
    if (!two_copies) {
        const uint32_t at = image.Sections().empty() ? 0 : image.Sections().begin()->first;
        check_switch_copy(image, plain_layout(image), at, netburn_msg::CHECK_COPY_ONLY);
        return;
    }
    for (int copy : {0, 1}) check_switch_copy(image, copy_layout(image, copy), image.ImageAddr(copy), copy_name(copy));
}

}  // namespace

void CheckBurnImage(const FwImage& image, bool failsafe) {
    switch (KindOfType(image.DeviceType())) {
    case DeviceKind::ADAPTER: check_adapter(image, failsafe); break;
    case DeviceKind::SWITCH: check_switch(image, failsafe); break;
    case DeviceKind::UNKNOWN: break;
    }
}
