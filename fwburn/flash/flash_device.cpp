#include "fwburn/flash/flash_device.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/be_words.h"
#include "devaccess/cr_space.h"
#include "fwburn/flash/progress.h"
#include "fwburn/flash/flash_messages.h"

namespace fwburn {

namespace {

// Reads of the semaphore without delay before giving up; a holder releases it
// within a few register accesses, so only a stuck or foreign holder runs out.
constexpr int SEMAPHORE_TRIES = 10240;
constexpr uint32_t SEMAPHORE_BUSY = 1;
constexpr uint32_t SEMAPHORE_NO_DEVICE = 0xFFFFFFFF;
constexpr uint32_t DEFAULT_FLASH_SIZE = 0x400000;

}  // namespace

bool is_boot_block(const FlashGeometry& g) {
    return g.region_count == 2 && g.regions[0].sector_count == 8 && g.regions[0].sector_size == 0x2000 &&
           g.regions[1].sector_count == 63 && g.regions[1].sector_size == 0x10000;
}

FlashDevice::~FlashDevice() { FlashDevice::close(); }

// A failed access leaves the system's text for it, never an older text: the
// command's message ("Flash write failed: %s") would otherwise give no reason
// or a stale one.
bool FlashDevice::cr_read(uint32_t address, uint32_t& value) {
    if (!device_) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    unsigned int v = 0;
    if (vread4(device_.get(), address, &v) != 4) return fail_text(vtcr_strerror(errno));
    value = v;
    return true;
}

bool FlashDevice::cr_write(uint32_t address, uint32_t value) {
    if (!device_) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    if (vwrite4(device_.get(), address, value) != 4) return fail_text(vtcr_strerror(errno));
    return true;
}

bool FlashDevice::open(const char* device, bool force_lock, bool skip_init, const FlashOptions& options) {
    close();
    options_ = options;
    if (!options_.out) options_.out = &MessageSink::silent();
    if (!device_.open(device)) return fail(fwburn_flash_msg::ERR_DEVICE_OPEN, device, vtcr_strerror(errno));
    name_ = device;
    // Held by a running process, the record stays with it and the semaphore
    // below tells the rest.
    const std::string record = owner_lock_path(vdevice_path(device_.get()));
    if (!record.empty()) owner_.take(record);
    if (!lock()) {
        if (!force_lock) {
            // Nothing of the device was changed yet: leave it as found.
            device_.close();
            owner_.release();
            return false;
        }
        output().print(fwburn_flash_msg::FORCE_LOCK);
        locked_ = true;
        owner_.record_self();
    }
    if (!setup_gpio()) return false;
    if (skip_init) return true;
    if (!probe_flash()) return false;
    if (!command_set_) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    return command_set_->reset();
}

void FlashDevice::close() {
    if (!device_) return;
    command_set_.reset();
    // Only what the setup changed goes back: a flash whose open stopped
    // before it must not clobber the registers.
    for (const auto& [address, value] : restores_) cr_write(address, value);
    restores_.clear();
    if (locked_) unlock();
    device_.close();
    owner_.release();
    current_bank_ = -1;
}

bool FlashDevice::lock() {
    // The record names this process before the semaphore is taken, so that a
    // kill at any moment after leaves it naming the process that set it.
    const long previous = owner_.recorded();
    owner_.record_self();
    for (int i = 0; i < SEMAPHORE_TRIES; ++i) {
        uint32_t value;
        if (!cr_read(cr::SEMAPHORE, value)) {
            owner_.record(previous);
            return false;
        }
        if (value != SEMAPHORE_NO_DEVICE && value != SEMAPHORE_BUSY) {
            locked_ = true;
            return true;
        }
    }
    owner_.record(previous);
    // This process holds the record's lock: whoever the record names has ended.
    if (previous != 0 && owner_.held()) return fail(fwburn_flash_msg::ERR_SEMAPHORE_STALE, previous, name_.c_str());
    return fail(fwburn_flash_msg::ERR_SEMAPHORE);
}

bool FlashDevice::unlock() {
    locked_ = false;
    const bool released = cr_write(cr::SEMAPHORE, 0);
    if (released) owner_.clear_record();
    return released;
}

bool FlashDevice::read(uint32_t address, void* buffer, uint32_t length, bool show_progress) {
    if (!is_open()) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    if (address % 4 != 0) return fail(fwburn_flash_msg::ERR_ADDRESS_ALIGN);
    if (length % 4 != 0) return fail(fwburn_flash_msg::ERR_LENGTH_ALIGN);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    ProgressDisplay progress(output(), show_progress, length);
    for (uint32_t done = 0; done < length; done += 4) {
        uint32_t word;
        if (!read4(address + done, &word)) return false;
        memcpy(out + done, &word, 4);
        progress.update(done + 4);
    }
    progress.finish();
    return true;
}

bool FlashDevice::check_read(uint32_t address, uint32_t length) {
    if (!is_open()) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    if (address % 4 != 0) return fail(fwburn_flash_msg::ERR_ADDRESS_ALIGN);
    if (length % 4 != 0) return fail(fwburn_flash_msg::ERR_LENGTH_ALIGN);
    // The first word a read would refuse: the first one past the flash.
    const uint64_t end = uint64_t(address) + length;
    if (geometry_.total_size != 0 && length != 0 && end > geometry_.total_size)
        return fail(fwburn_flash_msg::ERR_BEYOND_FLASH, std::max(address, geometry_.total_size), geometry_.total_size);
    return true;
}

uint32_t FlashDevice::get_size() { return geometry_.total_size ? geometry_.total_size : DEFAULT_FLASH_SIZE; }

uint32_t FlashDevice::get_sector_size() {
    if (is_boot_block(geometry_)) return 0x10000;
    return geometry_.region_count ? geometry_.regions[0].sector_size : 0;
}

uint32_t FlashDevice::get_sector_mask() {
    if (is_boot_block(geometry_)) return uint32_t(-0x10000);
    return geometry_.region_count ? geometry_.regions[0].sector_mask : 0;
}

bool FlashDevice::set_bank_for(uint32_t address) {
    if (geometry_.total_size != 0 && address >= geometry_.total_size)
        return fail(fwburn_flash_msg::ERR_BEYOND_FLASH, address, geometry_.total_size);
    const int64_t bank = address >> bank_shift_;
    if (bank == current_bank_) return true;
    if (!select_bank(uint32_t(bank))) return false;
    current_bank_ = bank;
    return true;
}

bool FlashDevice::erase_sector(uint32_t address) {
    if (!is_open() || !command_set_) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    if (!set_bank_for(address)) return false;
    return command_set_->erase_sector(address);
}

bool FlashDevice::write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) {
    if (!is_open() || !command_set_) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    if (uint64_t(address) + length > get_size())
        return fail(fwburn_flash_msg::ERR_WRITE_EXCEEDS, int(length), address, get_size());
    return command_set_->write(address, data, length, no_erase, no_verify);
}

bool FlashDevice::write_word(uint32_t address, uint32_t word) {
    uint32_t current;
    if (!read(address, &current, 4)) return false;
    if (be32_to_host(current) == word) return true;
    const uint32_t size = get_sector_size();
    const uint32_t start = address & get_sector_mask();
    if (size == 0) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    std::vector<uint8_t> sector(size);
    if (!read(start, sector.data(), size)) return false;
    put_be32(sector.data() + (address - start), word);
    return write(start, sector.data(), size, false, false);
}

}  // namespace fwburn
