#include "sim/state_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/catalogue.h"

namespace sim {

StateFile::~StateFile() {
    if (base_) munmap(base_, size_);
}

bool StateFile::map(int fd, uint64_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return fail("cannot map the device file: %s", strerror(errno));
    base_ = static_cast<uint8_t*>(p);
    size_ = size;
    header_ = reinterpret_cast<StateHeader*>(base_);
    cr_ = reinterpret_cast<uint32_t*>(base_ + HEADER_AREA);
    return true;
}

bool StateFile::create(const std::string& path, DeviceConfig config) {
    uint64_t end = HEADER_AREA + CR_SPACE_SIZE;
    config.flash_offset = end;
    end += config.flash_size;
    for (uint32_t i = 0; i < config.eeprom_count; ++i) {
        config.eeproms[i].offset = end;
        end += config.eeproms[i].size;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return fail("a device file %s already exists", path.c_str());
        return fail("cannot create %s: %s", path.c_str(), strerror(errno));
    }
    // The space is reserved, not only promised: a mapped page that the disk
    // cannot hold kills the process on first touch, here or in every tool later.
    const int err = posix_fallocate(fd, 0, off_t(end));
    if (err != 0) {
        ::close(fd);
        unlink(path.c_str());
        return fail("cannot reserve %llu bytes for %s: %s", (unsigned long long)end, path.c_str(), strerror(err));
    }
    const bool ok = map(fd, end);
    ::close(fd);
    if (!ok) {
        unlink(path.c_str());
        return false;
    }
    // A fresh file reads as zeros; flash and EEPROM bits start erased.
    memset(base_ + config.flash_offset, 0xFF, end - config.flash_offset);
    header_->version = STATE_VERSION;
    header_->header_size = sizeof(StateHeader);
    header_->file_size = end;
    header_->cr_offset = HEADER_AREA;
    header_->config = config;
    header_->faults.cut_after = -1;
    // The magic goes last: a file cut short during creation is never taken for a device.
    memcpy(header_->magic, STATE_MAGIC, sizeof(STATE_MAGIC));
    msync(base_, HEADER_AREA, MS_SYNC);
    return true;
}

bool StateFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    missing_ = fd < 0 && errno == ENOENT;
    if (fd < 0) return fail("cannot open %s: %s", path.c_str(), strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("%s is not a regular file", path.c_str());
    }
    if (uint64_t(st.st_size) < HEADER_AREA + CR_SPACE_SIZE) {
        ::close(fd);
        return fail("%s is not a simulated device file (too short)", path.c_str());
    }
    // The header is read, not mapped, before anything else: a file left half made
    // by a full disk has holes, and touching a hole in a mapping the disk cannot
    // back kills the process instead of failing.
    if (!check_before_map(fd, uint64_t(st.st_size), uint64_t(st.st_blocks) * 512)) {
        ::close(fd);
        const std::string why = err_text();
        return fail("%s is not a usable simulated device file: %s", path.c_str(), why.c_str());
    }
    const bool ok = map(fd, uint64_t(st.st_size));
    ::close(fd);
    if (!ok) return false;
    if (!validate()) {
        const std::string why = err_text();
        return fail("%s is not a usable simulated device file: %s", path.c_str(), why.c_str());
    }
    return true;
}

bool StateFile::check_before_map(int fd, uint64_t size, uint64_t allocated) {
    StateHeader h;
    if (pread(fd, &h, sizeof h, 0) != ssize_t(sizeof h)) return fail("cannot read its header: %s", strerror(errno));
    if (memcmp(h.magic, STATE_MAGIC, sizeof(STATE_MAGIC)) != 0) return fail("no device file magic");
    if (h.file_size != size)
        return fail("file holds %llu bytes, its header says %llu", (unsigned long long)size,
                    (unsigned long long)h.file_size);
    if (allocated < size) {
        const int err = posix_fallocate(fd, 0, off_t(size));
        if (err != 0) return fail("cannot reserve its %llu bytes: %s", (unsigned long long)size, strerror(err));
    }
    return true;
}

bool StateFile::validate() {
    const StateHeader& h = *header_;
    if (memcmp(h.magic, STATE_MAGIC, sizeof(STATE_MAGIC)) != 0) return fail("no device file magic");
    if (h.version != STATE_VERSION)
        return fail("format version %u, this library reads version %u", h.version, STATE_VERSION);
    if (h.header_size != sizeof(StateHeader)) return fail("header size %u, expected %zu", h.header_size,
                                                          sizeof(StateHeader));
    if (h.file_size != size_)
        return fail("file holds %llu bytes, its header says %llu", (unsigned long long)size_,
                    (unsigned long long)h.file_size);
    if (h.cr_offset != HEADER_AREA) return fail("CR-space at an unexpected offset");
    const DeviceConfig& c = h.config;
    if (c.device_class > CLASS_BARE_I2C || c.access > ACCESS_I2C) return fail("unknown device class or access");
    uint64_t end = HEADER_AREA + CR_SPACE_SIZE;
    if (c.flash_offset != end) return fail("flash bits at an unexpected offset");
    if (c.chip_index >= 0) {
        if (c.chip_index >= catalogue_size()) return fail("unknown flash part %d", c.chip_index);
        const ChipInfo& chip = catalogue_chip(c.chip_index);
        const uint32_t max_count = chip.style == ChipStyle::SPI ? MAX_SPI_CHIPS : 1;
        if (c.chip_count < 1 || c.chip_count > max_count) return fail("bad flash chip count %u", c.chip_count);
        if (c.flash_size != uint64_t(chip.size) * c.chip_count) return fail("flash size does not match its part");
    } else if (c.chip_index != -1 || c.flash_size != 0 || c.chip_count != 0) {
        return fail("flash configuration damaged");
    }
    end += c.flash_size;
    if (c.eeprom_count > MAX_EEPROMS) return fail("bad EEPROM count %u", c.eeprom_count);
    for (uint32_t i = 0; i < c.eeprom_count; ++i) {
        const EepromConfig& e = c.eeproms[i];
        if (e.offset != end || e.size < 0x2000 || e.size > 0x10000 || (e.size & (e.size - 1)) != 0 ||
            e.i2c_address > 0x7F)
            return fail("EEPROM %u configuration damaged", i);
        end += e.size;
    }
    if (end != size_) return fail("file size does not match its configuration");
    if (c.chip_i2c_address > 0x7F) return fail("bad chip I2C address");
    const FaultState& f = h.faults;
    if (f.power_off > 1 || f.gateway_stuck > 1 || f.cut_after < -1) return fail("fault state damaged");
    return true;
}

}  // namespace sim
