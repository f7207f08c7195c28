// Behaviour common to both flash kinds: opening with the flash semaphore,
// closing, bounded and progress-reporting reads, sector erase, single-word
// rewrite and bank selection. Parallel CFI and serial SPI flash derive from it.
//
// A kind's setup_gpio records every register it changes with
// restore_on_close(); close() writes them back before it releases the
// semaphore, on every way out (the destructor closes too), so no kind has to
// remember a clean-up of its own. An open() that fails before setup_gpio
// leaves nothing to restore.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/message_sink.h"
#include "common/owner_lock.h"
#include "devaccess/device_handle.h"
#include "fwburn/flash/image_source.h"

namespace fwburn {

class FlashDevice;

// A flash kind's programming algorithm, created by probe_flash.
class CommandSet {
public:
    explicit CommandSet(FlashDevice& flash) : flash_(flash) {}
    virtual ~CommandSet() = default;
    virtual bool write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) = 0;
    virtual bool erase_sector(uint32_t address) = 0;
    virtual bool reset() = 0;

protected:
    int64_t last_erased_sector_ = -1;
    FlashDevice& flash_;
};

struct EraseRegion {
    uint32_t sector_size = 0;
    uint32_t sector_count = 0;
    uint32_t sector_mask = 0;  // -sector_size
};

struct FlashGeometry {
    static constexpr int MAX_REGIONS = 8;
    int region_count = 0;
    EraseRegion regions[MAX_REGIONS];
    uint32_t write_buffer_size = 0;  // bytes
    uint32_t total_size = 0;         // bytes
    uint16_t command_set = 0;        // CFI primary command set code
};

// What the front end chooses for a flash when it opens it.
struct FlashOptions {
    bool no_erase = false;       // sector erases do nothing
    bool no_burn = false;        // writes erase but program nothing
    bool unlock_bypass = false;  // AMD-style parts program in unlock bypass mode
    bool byte_write = false;     // Intel-style parts program byte by byte, not through the buffer
    bool byte_mode = false;      // AMD-style parts take byte-mode unlock addresses
    // Parallel flash: the firmware scratchpad's address as the user gave it; null = none.
    const char* scratchpad = nullptr;
    // Messages and progress; the front end's output unless it asks for another.
    MessageSink* out = &MessageSink::standard();
};

// A boot-block flash (8 x 8 KB then 63 x 64 KB) is handled as 64 KB sectors throughout.
bool is_boot_block(const FlashGeometry& geometry);

class FlashDevice : public ImageSource {
public:


    ~FlashDevice() override;

    using ImageSource::open;
    // Restores the registers the kind's setup recorded, releases the semaphore
    // and closes the device.
    void close() override;
    bool read(uint32_t address, void* buffer, uint32_t length, bool show_progress = false) override;
    uint32_t get_sector_size() override;
    uint32_t get_size() override;
    bool check_read(uint32_t address, uint32_t length) override;

    virtual bool open(const char* device, bool force_lock, bool skip_init, const FlashOptions& options = {});
    virtual bool wait_gateway(const char* operation) = 0;
    virtual bool erase_sector(uint32_t address);
    // Rewrites one word (its value; stored big-endian) by rewriting its whole
    // sector, and does nothing when the word already holds the value.
    virtual bool write_word(uint32_t address, uint32_t word);
    virtual bool write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify);
    virtual bool lock();
    virtual bool unlock();
    virtual bool setup_gpio() = 0;
    virtual bool probe_flash() = 0;
    virtual bool write_cycle(uint32_t address, uint8_t byte) = 0;
    virtual bool select_bank(uint32_t bank) = 0;

    // Selects the bank of an address when it differs from the current one.
    bool set_bank_for(uint32_t address);
    // Sector mask matching get_sector_size().
    uint32_t get_sector_mask();

    const FlashGeometry& geometry() const { return geometry_; }
    const FlashOptions& options() const { return options_; }
    MessageSink& output() const { return *options_.out; }
    DeviceHandle* handle() const { return device_.get(); }
    bool is_open() const { return device_.is_open(); }
    int port_count() const { return port_count_; }
    void set_port_count(int ports) { port_count_ = ports; }
    // The device id the board's id register gave at detection; 0 when not detected.
    uint32_t device_id() const { return device_id_; }
    void set_device_id(uint32_t id) { device_id_ = id; }

    // CR-space access; false when the call did not move 4 bytes, with the
    // system's text for the failure.
    bool cr_read(uint32_t address, uint32_t& value);
    bool cr_write(uint32_t address, uint32_t value);

protected:
    // Makes close() write the value back into the register.
    void restore_on_close(uint32_t address, uint32_t value) { restores_.emplace_back(address, value); }

    ScopedDevice device_;
    FlashOptions options_;
    std::vector<std::pair<uint32_t, uint32_t>> restores_;
    std::unique_ptr<CommandSet> command_set_;
    int64_t current_bank_ = -1;
    unsigned bank_shift_ = 0;
    bool locked_ = false;
    FlashGeometry geometry_;
    int port_count_ = 2;
    uint32_t device_id_ = 0;
    // The host's record of who holds the semaphore: a semaphore left set by a
    // process that has ended is told apart from one in use.
    OwnerLock owner_;
    std::string name_;
};

// Creates the flash object for a device by reading its device id (and flash type
// field); prints the detection's own messages and returns null when unsupported.
// Also yields the adapter's port count through the object.
std::unique_ptr<FlashDevice> detect_flash(const char* device, MessageSink& out = MessageSink::standard());

// Writes data at a flash address in pieces of at most 4096 bytes with erase and
// verify, showing a percentage unless progress is off. On failure err holds
// "Flash write failed: ...".
bool write_with_progress(FlashDevice& flash, uint32_t address, const uint8_t* data, uint32_t size,
                         bool show_progress, LastError& err);

}  // namespace fwburn
