/*
 * Opens a simulated device by name and gives byte access to its adapter flash or switch EEPROMs,
 * along with the identity held in its id register and firmware image. AdapterFlash and
 * SwitchEeproms each own one lower-layer object, which open creates and the other methods use
 * unchecked, so open must have succeeded first. Ranges for reads and writes are checked before the
 * lower layer is called. Failures end up as text in a LastError, either the caller's or the object
 * itself, with lower-layer texts passed on.
 */
#include "tools/korvasim/device_access.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "common/be_words.h"
#include "devaccess/cr_space.h"
#include "devaccess/device_catalog.h"
#include "devaccess/device_handle.h"
#include "eeburn/device/eeprom.h"
#include "eeburn/image/eeprom_image.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/image/image_record.h"
#include "swimage/switch_layout.h"
#include "tools/korvasim/korvasim_messages.h"

using namespace fwburn;
using namespace eeburn;

namespace {

constexpr int KIND_SWITCH = 1;

// The flash layers' reports (a device that cannot be opened, a strange image)
// would land on the server's standard output, which belongs to the server:
// what matters of them reaches the client in the failure text.
MessageSink& layer_output() { return MessageSink::silent(); }

// A client's range, checked before any buffer is sized by it.
bool in_range(LastError& err, uint64_t offset, uint64_t length, uint64_t span) {
    // The sum is taken in 64 bits, so 32-bit inputs cannot wrap. With a span of 0x10000, offset
    // 0xFFFC takes 4 bytes but not 5; a zero length at the very end passes.
    if (offset + length <= span) return true;
    return err.fail(korvasim_msg::TXT_BAD_RANGE, static_cast<unsigned long long>(length), unsigned(offset));
}

}  // namespace

bool identify_device(const std::string& name, DeviceIdentity& out, LastError& err) {
    ScopedDevice device;
    if (!device.open(name.c_str())) return err.fail(korvasim_msg::ERR_DEVICE_OPEN, name.c_str(), vtcr_strerror(errno));
    out.is_switch = device.get()->kind == KIND_SWITCH;
    unsigned int word = 0;
    const int got = vread4(device.get(), out.is_switch ? cr::SWITCH_ID : cr::ADAPTER_ID, &word);
    // Saved before the close, which may change errno.
    const int read_errno = errno;
    device.close();
    if (got != 4) return err.fail(korvasim_msg::ERR_DEVICE_OPEN, name.c_str(), vtcr_strerror(read_errno));
    out.dev_id = word & 0xFFFF;
    const devaccess::DeviceInfo* row = devaccess::find_device(out.dev_id);
    if (!row) return err.fail(korvasim_msg::ERR_DEVICE_KIND, name.c_str(), out.dev_id);
    // The catalog row has the last word on whether the id is served; a switch row also needs a
    // handle that was opened as a switch.
    switch (row->kind) {
    case devaccess::DeviceKind::PARALLEL:
    case devaccess::DeviceKind::SPI: out.ports = row->ports; return true;
    case devaccess::DeviceKind::SWITCH:
        out.ports = row->ports;
        return out.is_switch || err.fail(korvasim_msg::ERR_DEVICE_KIND, name.c_str(), out.dev_id);
    case devaccess::DeviceKind::OTHER:
    case devaccess::DeviceKind::NEW_GENERATION: break;
    }
    return err.fail(korvasim_msg::ERR_DEVICE_KIND, name.c_str(), out.dev_id);
}

bool read_firmware_identity(const std::string& name, FirmwareIdentity& out, LastError& err) {
    AdapterFlash flash;
    // Either step leaves its reason in flash, which is gone after the return, so the text is
    // handed to err here.
    if (!flash.open(name) || !flash.identity(out)) return err.fail_text(flash.err_text());
    return true;
}

AdapterFlash::AdapterFlash() = default;
// Defined here, where FlashDevice is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
AdapterFlash::~AdapterFlash() = default;

bool AdapterFlash::open(const std::string& name) {
    flash_ = detect_flash(name.c_str(), layer_output());
    if (!flash_) {
        // Detection keeps its reason to itself; the id register tells a
        // missing or unpowered device from one of another kind.
        DeviceIdentity id;
        // Passing this object as the error target keeps the reason found there. If the id can be
        // read and is a known one, the device is there but has no flash that detection accepts.
        if (!identify_device(name, id, *this)) return false;
        return fail(korvasim_msg::ERR_DEVICE_KIND, name.c_str(), id.dev_id);
    }
    if (!flash_->open(name.c_str(), false, false)) return fail_text(flash_->err_text());
    return true;
}

uint32_t AdapterFlash::sector_size() const { return flash_->get_sector_size(); }

uint32_t AdapterFlash::size() const { return flash_->get_size(); }

bool AdapterFlash::read(uint32_t offset, uint32_t length, std::vector<uint8_t>& out) {
    if (!in_range(*this, offset, length, size())) return false;
    out.assign(length, 0);
    if (!flash_->read(offset, out.data(), length)) return fail_text(flash_->err_text());
    return true;
}

bool AdapterFlash::write(uint32_t offset, const std::vector<uint8_t>& data) {
    const uint32_t sector = sector_size();
    // Past this check the end fits in 32 bits, as it is no larger than the flash.
    if (sector == 0 || uint64_t(offset) + data.size() > size()) return fail(korvasim_msg::TXT_BAD_ADDRESS, offset);
    const uint32_t end = offset + uint32_t(data.size());
    // Goes sector by sector from the one holding the offset. With 0x10000-byte sectors, 0x20 bytes
    // at 0x1FFF0 take two passes: 0x1FFF0 to 0x20000, then 0x20000 to 0x20010. When a pass fails,
    // the sectors before it keep their new data.
    for (uint32_t start = offset - offset % sector; start < end; start += sector) {
        const uint32_t from = std::max(start, offset);
        const uint32_t to = std::min(start + sector, end);
        const uint8_t* wanted = data.data() + (from - offset);
        // Only the range is read to decide; the whole sector only when it must be erased.
        const uint32_t lo = from & ~3u, hi = std::min<uint64_t>((uint64_t(to) + 3) & ~3ull, size());
        std::vector<uint8_t> current;
        if (!read(lo, hi - lo, current)) return false;
        bool raise_bits = false;
        // Programming flash can only clear bits. Over 0xF0, a wanted 0x30 needs no erase, since
        // 0xF0 & 0x30 is 0x30; a wanted 0x0F does, since the result is 0.
        for (uint32_t a = from; a < to; ++a)
            if ((current[a - lo] & wanted[a - from]) != wanted[a - from]) raise_bits = true;
        if (!raise_bits) {
            if (!flash_->write(from, wanted, to - from, true, false)) return fail_text(flash_->err_text());
            continue;
        }
        // The erase wipes the whole sector, so its bytes outside the range must be in memory
        // before it and are written back with the new ones.
        if (!read(start, sector, current)) return false;
        memcpy(current.data() + (from - start), wanted, to - from);
        if (!flash_->erase_sector(start) || !flash_->write(start, current.data(), sector, true, false))
            return fail_text(flash_->err_text());
    }
    return true;
}

bool AdapterFlash::erase(uint32_t offset) {
    const uint32_t sector = sector_size();
    if (sector == 0 || offset >= size()) return fail(korvasim_msg::TXT_BAD_ADDRESS, offset);
    // Rounded down to the sector's start: 0x12345 with 0x10000-byte sectors erases the one at
    // 0x10000.
    if (!flash_->erase_sector(offset - offset % sector)) return fail_text(flash_->err_text());
    return true;
}

bool AdapterFlash::identity(FirmwareIdentity& out) {
    ImageInfo info;
    if (!read_image_record(*flash_, info, *this, layer_output())) return false;
    // Entries beyond the image's own count keep what out held, which is zero in a fresh
    // FirmwareIdentity.
    for (int i = 0; i < MAX_GUIDS && i < info.guid_count; ++i) out.guids[i] = info.guids[i];
    out.vsd = info.vsd;
    return true;
}

namespace {

// The EEPROM where a switch's first image copy begins.
constexpr uint8_t FIRST_EEPROM = 0x50;
// An EEPROM transaction carries a two-byte offset: past it the offset would wrap.
constexpr uint64_t EEPROM_SPAN = 0x10000;

}  // namespace

bool read_switch_identity(const std::string& name, FirmwareIdentity& out, std::string& bsn, LastError& err) {
    Eeprom eeprom;
    if (!eeprom.open(name.c_str())) return err.fail_text(eeprom.err_text());
    EepromImage image;
    if (!scan(eeprom, FIRST_EEPROM, image, nullptr, false, err) || !getSpecialFields(image, err)) return false;
    // Reads a field as a big-endian 64-bit number, high word first; a field that is absent or
    // shorter than 8 bytes gives 0.
    auto guid = [&](uint32_t id) -> uint64_t {
        const auto f = image.fields.find(id);
        if (f == image.fields.end() || f->second.bytes.size() < 8) return 0;
        return (uint64_t(get_be32(f->second.bytes.data())) << 32) | get_be32(f->second.bytes.data() + 4);
    };
    // Port GUIDs are derived, not read: a node GUID ending in 0100 gives port 1 the same value and
    // port 2 one ending in 0101.
    out.guids[0] = guid(swimage::FIELD_NODE_GUID);
    out.guids[1] = out.guids[0];
    out.guids[2] = out.guids[0] + 1;
    out.guids[3] = guid(swimage::FIELD_SYSTEM_IMAGE_GUID);
    const auto serial = image.fields.find(swimage::FIELD_BOARD_SERIAL_NUMBER);
    // A missing serial number is no failure; bsn then stays as the caller passed it.
    if (serial != image.fields.end()) fieldToText(serial->second.bytes, swimage::FIELD_BOARD_SERIAL_NUMBER, bsn, err);
    return true;
}

SwitchEeproms::SwitchEeproms() = default;
SwitchEeproms::~SwitchEeproms() = default;

bool SwitchEeproms::open(const std::string& name) {
    eeprom_ = std::make_unique<Eeprom>();
    if (!eeprom_->open(name.c_str())) return fail_text(eeprom_->err_text());
    return true;
}

bool SwitchEeproms::read(uint8_t i2c_address, uint32_t offset, uint32_t length, std::vector<uint8_t>& out) {
    // Cleared first, so that a refused range leaves no bytes of an earlier read behind.
    out.clear();
    if (!in_range(*this, offset, length, EEPROM_SPAN)) return false;
    if (!eeprom_->read(i2c_address, offset, length, out)) return fail_text(eeprom_->err_text());
    return true;
}

bool SwitchEeproms::write(uint8_t i2c_address, uint32_t offset, const std::vector<uint8_t>& data) {
    if (!in_range(*this, offset, data.size(), EEPROM_SPAN)) return false;
    // Unlike the flash write, this has no erase step and no merging with old contents; the bytes
    // go straight to the EEPROM layer.
    if (!eeprom_->write(i2c_address, offset, data)) return fail_text(eeprom_->err_text());
    return true;
}
