#include "tools/korvasim/device_access.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "devaccess/device_handle.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/image/image_record.h"
#include "tools/korvasim/korvasim_messages.h"

namespace {

constexpr uint32_t ADAPTER_ID_ADDRESS = 0xF0014;
constexpr uint32_t SWITCH_ID_ADDRESS = 0x60014;
constexpr int KIND_SWITCH = 1;

}  // namespace

bool identify_device(const std::string& name, DeviceIdentity& out, LastError& err) {
    ScopedDevice device;
    if (!device.open(name.c_str())) return err.fail(ERR_DEVICE_OPEN, name.c_str(), vtcr_strerror(errno));
    out.is_switch = device.get()->kind == KIND_SWITCH;
    unsigned int word = 0;
    const int got = vread4(device.get(), out.is_switch ? SWITCH_ID_ADDRESS : ADAPTER_ID_ADDRESS, &word);
    const int read_errno = errno;
    device.close();
    if (got != 4) return err.fail(ERR_DEVICE_OPEN, name.c_str(), vtcr_strerror(read_errno));
    out.dev_id = word & 0xFFFF;
    switch (out.dev_id) {
    case 23108:
    case 25208: out.ports = 2; return true;
    case 24204:
    case 25204: out.ports = 1; return true;
    case 43132:
    case 47396: out.ports = 1; return out.is_switch || err.fail(ERR_DEVICE_KIND, name.c_str(), out.dev_id);
    default: return err.fail(ERR_DEVICE_KIND, name.c_str(), out.dev_id);
    }
}

bool read_firmware_identity(const std::string& name, FirmwareIdentity& out, LastError& err) {
    AdapterFlash flash;
    if (!flash.open(name) || !flash.identity(out)) return err.fail_text(flash.err_text());
    return true;
}

AdapterFlash::AdapterFlash() = default;
AdapterFlash::~AdapterFlash() = default;

bool AdapterFlash::open(const std::string& name) {
    flash_ = detect_flash(name.c_str());
    if (!flash_) return fail(ERR_DEVICE_KIND, name.c_str(), 0u);
    if (!flash_->open(name.c_str(), false, false)) return fail_text(flash_->err_text());
    return true;
}

uint32_t AdapterFlash::sector_size() const { return flash_->get_sector_size(); }

uint32_t AdapterFlash::size() const { return flash_->get_size(); }

bool AdapterFlash::read(uint32_t offset, uint32_t length, std::vector<uint8_t>& out) {
    out.assign(length, 0);
    if (!flash_->read(offset, out.data(), length)) return fail_text(flash_->err_text());
    return true;
}

bool AdapterFlash::write(uint32_t offset, const std::vector<uint8_t>& data) {
    const uint32_t sector = sector_size();
    if (sector == 0 || uint64_t(offset) + data.size() > size()) return fail(TXT_BAD_ADDRESS, offset);
    const uint32_t end = offset + uint32_t(data.size());
    for (uint32_t start = offset - offset % sector; start < end; start += sector) {
        const uint32_t from = std::max(start, offset);
        const uint32_t to = std::min(start + sector, end);
        const uint8_t* wanted = data.data() + (from - offset);
        std::vector<uint8_t> current;
        if (!read(start, sector, current)) return false;
        bool raise_bits = false;
        for (uint32_t a = from; a < to; ++a)
            if ((current[a - start] & wanted[a - from]) != wanted[a - from]) raise_bits = true;
        if (raise_bits) {
            memcpy(current.data() + (from - start), wanted, to - from);
            if (!flash_->erase_sector(start) || !flash_->write(start, current.data(), sector, true, false))
                return fail_text(flash_->err_text());
        } else if (!flash_->write(from, wanted, to - from, true, false)) {
            return fail_text(flash_->err_text());
        }
    }
    return true;
}

bool AdapterFlash::erase(uint32_t offset) {
    const uint32_t sector = sector_size();
    if (sector == 0 || offset >= size()) return fail(TXT_BAD_ADDRESS, offset);
    if (!flash_->erase_sector(offset - offset % sector)) return fail_text(flash_->err_text());
    return true;
}

bool AdapterFlash::identity(FirmwareIdentity& out) {
    ImageInfo info;
    if (!read_image_record(*flash_, info, *this)) return false;
    for (int i = 0; i < MAX_GUIDS && i < info.guid_count; ++i) out.guids[i] = info.guids[i];
    out.vsd = info.vsd;
    return true;
}
