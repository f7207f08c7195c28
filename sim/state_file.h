// The layout of a simulated device's state file. One file holds a whole device:
// its configuration, the volatile state a power cycle resets (registers, chip
// modes, gateways), the operation counters, then the CR-space words, the flash
// bits and the EEPROM bits. Every process that opens the device maps the same
// file shared, so two tools see one device. Everything here is plain data at
// fixed offsets; a change of any struct means a new STATE_VERSION.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/last_error.h"
#include "sim/platform/mapped_file.h"

namespace sim {

constexpr char STATE_MAGIC[8] = {'V', 'T', 'S', 'I', 'M', 'D', 'E', 'V'};
constexpr uint32_t STATE_VERSION = 2;

constexpr uint32_t CR_SPACE_SIZE = 0x200000;  // byte addresses 0 .. 0x1FFFFC
constexpr int MAX_SPI_CHIPS = 4;
constexpr int MAX_EEPROMS = 8;
constexpr uint32_t NONE = 0xFFFFFFFF;

enum DeviceClass : uint32_t { CLASS_ADAPTER = 0, CLASS_SWITCH = 1, CLASS_BARE_I2C = 2 };
enum Access : uint32_t { ACCESS_PCI = 0, ACCESS_I2C = 1 };
// Handle kinds the library reports: adapter and switch CR-space, I2C adapter.
enum HandleKind : int { KIND_ADAPTER_CR = 0, KIND_SWITCH_CR = 1, KIND_I2C_ADAPTER = 2 };

struct EepromConfig {
    uint32_t i2c_address;
    uint32_t size;
    uint64_t offset;  // of its bits in the file
};

// A flash model outside the simulator that takes a parallel flash adapter's
// bus cycles instead of a catalogue chip (sim/qtest_peer.h). No socket: none.
struct FlashPeerConfig {
    char qtest_socket[108];  // the Unix socket QEMU listens on for qtest
    uint32_t reserved;
    uint64_t base;  // guest physical address of chip address 0
};

struct DeviceConfig {
    uint32_t dev_id;
    uint32_t device_class;  // DeviceClass
    uint32_t access;        // Access
    uint32_t flash_type;    // field of 0xF0810 (SPI = 1, LPC = 0, XBUS = 2, EEPROM = 3), NONE elsewhere
    int32_t chip_index;     // catalogue entry of the flash chips, -1 = none
    uint32_t chip_count;
    uint64_t flash_offset;
    uint64_t flash_size;  // all chips together
    uint32_t eeprom_count;
    uint32_t chip_i2c_address;  // where the device's own registers answer on an I2C adapter's bus
    EepromConfig eeproms[MAX_EEPROMS];
    uint32_t fx3_word;  // the FX3 register 0x60010 of a switch
    uint32_t reserved;
    FlashPeerConfig flash_peer;
};

// Mode of a parallel CFI chip's command state machine.
enum CfiMode : uint32_t {
    CFI_READ_ARRAY = 0,
    CFI_QUERY,
    CFI_AUTOSELECT,
    CFI_STATUS,       // Intel: reads return the status register
    CFI_PROGRAM,      // next write is the data of a single program
    CFI_BUFFER_COUNT, // Intel: next write is the word count of a buffered program
    CFI_BUFFER_DATA,  // Intel: collecting buffer data
    CFI_BUFFER_CONFIRM,
    CFI_ERASE_CONFIRM,  // Intel: next write must be 0xD0
};

struct CfiChipState {
    uint32_t mode;          // CfiMode
    uint32_t unlock_cycle;  // AMD: position in the unlock sequence (0 = none)
    uint32_t erase_armed;   // AMD: 0x80 seen, second unlock expected
    uint32_t bypass;        // AMD: unlock bypass active
    uint32_t busy_polls;    // reads left that still show the operation in progress
    uint32_t busy_kind;     // 1 = program, 2 = erase
    uint32_t busy_byte;     // AMD: the byte being programmed, for data polling
    uint32_t toggle;        // AMD: DQ6 toggles on every read while busy
    uint32_t status;        // Intel: status register
    uint32_t buffer_start;  // Intel: address of the first buffered byte
    uint32_t buffer_left;   // Intel: bytes still expected
    uint32_t buffer_count;
    uint32_t buffer_addr[64];
    uint8_t buffer_data[64];
};

struct SpiChipState {
    uint32_t write_enabled;  // WEL
    uint32_t busy_polls;     // RDSR reads left with WIP set
};

struct ParallelGatewayState {
    uint32_t busy_polls;
    uint32_t pending_data;  // 0xF01A8 once the pending read completes
    uint32_t pending_read;
};

struct SpiGatewayState {
    uint32_t busy_polls;
    uint32_t pending_read;
    uint32_t pending_data[4];
};

struct ScratchpadState {
    uint32_t busy_polls;
};

// One I2C bus: the transaction in progress.
struct I2cBusState {
    uint32_t active;      // a START was sent and no STOP yet
    uint32_t slave;       // 7-bit address of the transaction
    uint32_t reading;     // direction of the current phase
    uint32_t acked;       // the slave acknowledged its address
};

// An I2C EEPROM with two address bytes: the address pointer and the page latch.
struct EepromChipState {
    uint32_t address_bytes;  // address bytes received in this write phase
    uint32_t pointer;
    uint32_t latched;  // bytes in the page latch
    uint32_t page_base;
    uint8_t latch[32];
    uint8_t latch_valid[32];
};

// The device's own registers as an I2C slave with four address bytes.
struct CrSlaveState {
    uint32_t address_bytes;
    uint32_t pointer;
    uint32_t data_bytes;
    uint32_t data_word;
    uint32_t read_word;
};

struct EepromGatewayState {
    uint32_t busy_polls;
    uint32_t pending_status;
    uint32_t pending_data_valid;
    uint32_t pending_data;
    uint32_t nacked;  // the slave did not acknowledge; units fail until a stop
};

// What a power cycle resets.
struct VolatileState {
    CfiChipState cfi;
    SpiChipState spi[MAX_SPI_CHIPS];
    ParallelGatewayState parallel_gateway;
    SpiGatewayState spi_gateway;
    ScratchpadState scratchpad;
    EepromGatewayState eeprom_gateway;
    I2cBusState bus;
    EepromChipState eeprom[MAX_EEPROMS];
    CrSlaveState cr_slave;
};

struct FaultState {
    uint32_t power_off;
    uint32_t gateway_stuck;
    int64_t cut_after;  // mutating operations still allowed before power dies; -1 = not armed
};

struct Counters {
    uint64_t program_ops;
    uint64_t erase_ops;
};

struct StateHeader {
    char magic[8];
    uint32_t version;
    uint32_t header_size;
    uint64_t file_size;
    uint64_t cr_offset;
    DeviceConfig config;
    FaultState faults;
    Counters counters;
    VolatileState v;
};

// The header is padded to a page so that the CR-space words start aligned.
constexpr uint64_t HEADER_AREA = 0x4000;
static_assert(sizeof(StateHeader) <= HEADER_AREA);

// A device state file mapped shared for the life of the object.
class StateFile : public LastError {
public:
    StateFile() = default;
    ~StateFile();
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    // Creates a new file (never overwrites) laid out for the configuration.
    // The configuration's offsets are filled in here.
    bool create(const std::string& path, DeviceConfig config);
    // Maps an existing file; refuses anything that is not a device file of this version.
    bool open(const std::string& path);

    StateHeader* header() const { return header_; }
    uint32_t* cr() { return cr_; }
    uint8_t* bytes() { return base_; }
    uint64_t size() const { return size_; }
    // The last open failed because there is no such file.
    bool missing() const { return missing_; }

private:
    void adopt();
    // Magic and size from the header as read from the file, before it is mapped.
    bool check_head(const uint8_t* head, uint64_t file_size);
    bool validate();

    MappedRegion region_;

    uint8_t* base_ = nullptr;
    uint64_t size_ = 0;
    StateHeader* header_ = nullptr;
    uint32_t* cr_ = nullptr;
    bool missing_ = false;
};

}  // namespace sim
