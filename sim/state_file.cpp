/*
 * Creates, maps and checks the one file that holds a simulated device. The file is laid out as
 * header area, CR-space words, flash, then EEPROMs back to back; create assigns the offsets in
 * that order and validate walks the same order to check them, so the two must change together.
 * Both create and open map the region first and then call adopt, which sets the pointers the
 * accessors return. The header is checked in two stages on open: check_head before mapping,
 * validate after.
 */
#include "sim/state_file.h"

#include <cstring>

#include "sim/catalogue.h"
#include "sim/sim_messages.h"

namespace sim {

StateFile::~StateFile() { unmap_region(region_); }

void StateFile::adopt() {
    base_ = region_.base;
    size_ = region_.size;
    header_ = reinterpret_cast<StateHeader*>(base_);
    cr_ = reinterpret_cast<uint32_t*>(base_ + HEADER_AREA);
}

// config is a copy, so the offsets are filled in without touching the caller's. With no flash and
// two 0x8000 EEPROMs they start at 0x204000 and 0x20C000, and end is 0x214000.
bool StateFile::create(const std::string& path, DeviceConfig config) {
    uint64_t end = HEADER_AREA + CR_SPACE_SIZE;
    config.flash_offset = end;
    end += config.flash_size;
    for (uint32_t i = 0; i < config.eeprom_count; ++i) {
        config.eeproms[i].offset = end;
        end += config.eeproms[i].size;
    }
    std::string why;
    switch (map_new(path, end, region_, why)) {
    case MapStep::DONE: break;
    case MapStep::EXISTS: return fail(sim_msg::ERR_FILE_EXISTS, path.c_str());
    case MapStep::RESERVE:
        return fail(sim_msg::ERR_RESERVE_NEW, (unsigned long long)end, path.c_str(), why.c_str());
    case MapStep::MAP: return fail(sim_msg::ERR_MAP, why.c_str());
    default: return fail(sim_msg::ERR_CREATE, path.c_str(), why.c_str());
    }
    // On a fresh object base_ and header_ are null until this call, so the writes below depend on
    // it.
    adopt();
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
    flush_region(region_, HEADER_AREA);
    return true;
}

bool StateFile::open(const std::string& path) {
    std::string why;
    uint64_t file_size = 0;
    // The header is read, not mapped, before anything else: a file left half made
    // by a full disk has holes, and touching a hole in a mapping the disk cannot
    // back kills the process instead of failing.
    const MapStep step = map_existing(
        path, HEADER_AREA + CR_SPACE_SIZE, sizeof(StateHeader),
        [&](const uint8_t* head, uint64_t size) { return check_head(head, file_size = size); }, region_, why);
    // Updated on each open, before the switch can return, so missing() reflects the latest
    // attempt.
    missing_ = step == MapStep::MISSING;
    switch (step) {
    case MapStep::DONE: break;
    case MapStep::NOT_REGULAR: return fail(sim_msg::ERR_NOT_REGULAR, path.c_str());
    case MapStep::TOO_SHORT: return fail(sim_msg::ERR_TOO_SHORT, path.c_str());
    // Here why came from the mapping step; REFUSED shares the return but takes its reason from the
    // error check_head left, hence the second test of step.
    case MapStep::HEAD: why = format_text(sim_msg::WHY_HEADER_UNREADABLE, why.c_str()); [[fallthrough]];
    case MapStep::REFUSED:
        if (step == MapStep::REFUSED) why = err_text();
        return fail(sim_msg::ERR_UNUSABLE, path.c_str(), why.c_str());
    case MapStep::RESERVE:
        return fail(sim_msg::ERR_RESERVE_EXISTING, path.c_str(),
                    (unsigned long long)file_size, why.c_str());
    case MapStep::MAP: return fail(sim_msg::ERR_MAP, why.c_str());
    default: return fail(sim_msg::ERR_OPEN, path.c_str(), why.c_str());
    }
    adopt();
    if (!validate()) {
        const std::string why = err_text();
        return fail(sim_msg::ERR_UNUSABLE, path.c_str(), why.c_str());
    }
    return true;
}

// Copies the header out because head need not be aligned for StateHeader. The size comparison
// catches a truncated file before it is mapped; version and layout wait for validate.
bool StateFile::check_head(const uint8_t* head, uint64_t file_size) {
    StateHeader h;
    memcpy(&h, head, sizeof h);
    if (memcmp(h.magic, STATE_MAGIC, sizeof(STATE_MAGIC)) != 0) return fail(sim_msg::WHY_NO_MAGIC);
    if (h.file_size != file_size)
        return fail(sim_msg::WHY_FILE_SIZE, (unsigned long long)file_size,
                    (unsigned long long)h.file_size);
    return true;
}

bool StateFile::validate() {
    const StateHeader& h = *header_;
    if (memcmp(h.magic, STATE_MAGIC, sizeof(STATE_MAGIC)) != 0) return fail(sim_msg::WHY_NO_MAGIC);
    if (h.version != STATE_VERSION)
        return fail(sim_msg::WHY_VERSION, h.version, STATE_VERSION);
    if (h.header_size != sizeof(StateHeader)) return fail(sim_msg::WHY_HEADER_SIZE, h.header_size,
                                                          sizeof(StateHeader));
    if (h.file_size != size_)
        return fail(sim_msg::WHY_FILE_SIZE, (unsigned long long)size_,
                    (unsigned long long)h.file_size);
    if (h.cr_offset != HEADER_AREA) return fail(sim_msg::WHY_CR_OFFSET);
    const DeviceConfig& c = h.config;
    if (c.device_class > CLASS_BARE_I2C || c.access > ACCESS_I2C) return fail(sim_msg::WHY_CLASS);
    uint64_t end = HEADER_AREA + CR_SPACE_SIZE;
    if (c.flash_offset != end) return fail(sim_msg::WHY_FLASH_OFFSET);
    // Indexes from zero up name a catalogue part; the sole negative value accepted is -1, and then
    // flash size and chip count must be zero.
    if (c.chip_index >= 0) {
        if (c.chip_index >= catalogue_size()) return fail(sim_msg::WHY_FLASH_PART, c.chip_index);
        const ChipInfo& chip = catalogue_chip(c.chip_index);
        const uint32_t max_count = chip.style == ChipStyle::SPI ? MAX_SPI_CHIPS : 1;
        if (c.chip_count < 1 || c.chip_count > max_count) return fail(sim_msg::WHY_CHIP_COUNT, c.chip_count);
        if (c.flash_size != uint64_t(chip.size) * c.chip_count) return fail(sim_msg::WHY_FLASH_SIZE);
    } else if (c.chip_index != -1 || c.flash_size != 0 || c.chip_count != 0) {
        return fail(sim_msg::WHY_FLASH_DAMAGED);
    }
    end += c.flash_size;
    // Checked before the loop so that i stays inside the eeproms array.
    if (c.eeprom_count > MAX_EEPROMS) return fail(sim_msg::WHY_EEPROM_COUNT, c.eeprom_count);
    for (uint32_t i = 0; i < c.eeprom_count; ++i) {
        const EepromConfig& e = c.eeproms[i];
        // An EEPROM must start where the previous region ended and be a power of two from 8 KB to
        // 64 KB. For a size of 0x3000, 0x3000 & 0x2FFF leaves 0x2000, so it is refused.
        if (e.offset != end || e.size < 0x2000 || e.size > 0x10000 || (e.size & (e.size - 1)) != 0 ||
            e.i2c_address > 0x7F)
            return fail(sim_msg::WHY_EEPROM_DAMAGED, i);
        end += e.size;
    }
    // The regions must fill the file exactly, with no tail left over.
    if (end != size_) return fail(sim_msg::WHY_CONFIG_SIZE);
    if (c.chip_i2c_address > 0x7F) return fail(sim_msg::WHY_CHIP_I2C);
    const FaultState& f = h.faults;
    if (f.power_off > 1 || f.gateway_stuck > 1 || f.cut_after < -1) return fail(sim_msg::WHY_FAULTS_DAMAGED);
    return true;
}

}  // namespace sim
