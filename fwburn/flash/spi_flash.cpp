/*
 * Drives serial flash through a gateway of instruction, data and control registers: each operation
 * loads the first two, writes the control word and waits for its busy bit to clear. Probing has to
 * succeed before writing or erasing, since it measures the devices, sets the bank shift and
 * creates the command set. That command set then programs and erases through the flash object's
 * own gateway calls, each time enabling writes, starting the instruction and polling the device's
 * status. Addresses sent to a device have their bank bits removed, so the right bank must be
 * selected beforehand.
 */
#include "fwburn/flash/spi_flash.h"

#include "common/be_words.h"
#include "devaccess/cr_space.h"
#include "devaccess/flash_commands.h"
#include "fwburn/flash/flash_kinds.h"
#include "fwburn/flash/flash_parts.h"
#include "fwburn/flash/flash_messages.h"

namespace fwburn {

namespace {

constexpr uint32_t RELEASE_VALUE = 0xAAAA;
constexpr uint32_t SPI_GPIO_BITS = 0xE0;
constexpr uint32_t CONTROL_BUSY = 0x40000000;
constexpr int GATEWAY_POLLS = 5000;

// Instructions and the control value that runs each.
constexpr uint8_t INS_READ = 0x00;  // the gateway sends its own read instruction
constexpr uint32_t CTL_READ = 0x40000201;
constexpr uint32_t CTL_SIGNATURE = 0x40000261;
constexpr uint32_t CTL_RDSR = 0x40000061;
constexpr uint32_t CTL_WREN = 0x40000070;
constexpr uint32_t CTL_SECTOR_ERASE = 0x40000050;
constexpr uint32_t CTL_PAGE_PROGRAM = 0x40000040 | (4u << 8);  // log2 of the 16-byte block in bits 8-10

constexpr uint32_t STATUS_WIP = 1u << 24;  // bit 0 of the status byte in bits 24-31
constexpr int ERASE_POLLS = 80;
constexpr uint64_t ERASE_POLL_MS = 200;

}  // namespace

std::unique_ptr<FlashDevice> make_spi_flash() { return std::make_unique<SerialSpiFlash>(); }

SerialSpiFlash::SerialSpiFlash() {
    // Until the probe measures the devices, a bank counts as 1 MiB; -1 matches no real bank, so
    // none passes for already selected.
    bank_shift_ = 20;
    current_bank_ = -1;
}

bool SerialSpiFlash::setup_gpio() {
    if (!is_open()) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    uint32_t dir = 0, pol = 0, mode = 0;
    // Closing leaves bank 0 selected and the lines released.
    restore_on_close(cr::SPI_BANK, 0);
    restore_on_close(cr::SPI_RELEASE, RELEASE_VALUE);
    // All three registers are read before any is written, so a failed read changes nothing. Only
    // bits 5 to 7 change, set in the direction register and cleared in both mode registers; the
    // other pins keep their settings.
    return cr_read(cr::GPIO_DIR, dir) && cr_read(cr::GPIO_MODE0, pol) && cr_read(cr::GPIO_MODE1, mode) &&
           cr_write(cr::SPI_RELEASE, RELEASE_VALUE) && cr_write(cr::GPIO_DIR, dir | SPI_GPIO_BITS) &&
           cr_write(cr::GPIO_MODE0, pol & ~SPI_GPIO_BITS) && cr_write(cr::GPIO_MODE1, mode & ~SPI_GPIO_BITS);
}

bool SerialSpiFlash::select_bank(uint32_t bank) {
    if (!is_open()) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    if (bank > MAX_BANK) return fail(fwburn_flash_msg::ERR_SPI_BANK, int(bank), int(MAX_BANK));
    // The bank sits in the top two bits, which is why 3 is the limit: bank 3 writes 0xC0000000.
    return cr_write(cr::SPI_BANK, bank << 30);
}

// Every control value above sets the busy bit along with its command, so seeing it clear means the
// gateway has finished. The operation name serves only the timeout text.
bool SerialSpiFlash::wait_gateway(const char* operation) {
    for (int i = 0; i < GATEWAY_POLLS; ++i) {
        uint32_t v = 0;
        if (!cr_read(cr::SPI_CTRL, v)) return false;
        if (!(v & CONTROL_BUSY)) return true;
    }
    return fail(fwburn_flash_msg::ERR_SPI_GATEWAY_TIMEOUT, operation);
}

uint32_t SerialSpiFlash::in_device(uint32_t address) const {
    // With a shift of 20, address 0x123456 becomes 0x23456. The last mask keeps the address out of
    // the top byte, where start puts the instruction.
    return uint32_t(address & ((uint64_t(1) << bank_shift_) - 1)) & 0xFFFFFF;
}

// The control write must stay last, as it sets the gateway going with whatever the other registers
// hold. Data goes out as whole big-endian words, so length has to be a multiple of 4; the default
// of 0 sends none.
bool SerialSpiFlash::start(uint8_t instruction, uint32_t address, uint32_t control, const char* operation,
                           const uint8_t* data, uint32_t length) {
    if (!cr_write(cr::SPI_INSTRUCTION, (uint32_t(instruction) << 24) | in_device(address))) return false;
    for (uint32_t k = 0; k < length; k += 4)
        if (!cr_write(cr::SPI_DATA + k, get_be32(data + k))) return false;
    return cr_write(cr::SPI_CTRL, control) && wait_gateway(operation);
}

bool SerialSpiFlash::read4(uint32_t address, uint32_t* word) {
    if (!is_open()) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    if (address & 3) return fail(fwburn_flash_msg::ERR_ADDRESS_ALIGN);
    uint32_t v = 0;
    // The bank is chosen first because start drops the bank bits from the address. The caller's
    // word is written only if every step succeeds.
    if (!set_bank_for(address) || !start(INS_READ, address, CTL_READ, "Read") || !cr_read(cr::SPI_DATA, v))
        return false;
    *word = host_to_be32(v);
    return true;
}

// Reads whichever bank was selected last, without going through the bank bookkeeping. The
// signature is the low byte of the data register, unlike the status byte, which is taken from the
// top.
bool SerialSpiFlash::read_signature(uint8_t instruction, uint8_t& signature) {
    uint32_t v = 0;
    if (!cr_write(cr::SPI_INSTRUCTION, uint32_t(instruction) << 24) || !cr_write(cr::SPI_CTRL, CTL_SIGNATURE) ||
        !wait_gateway("Read id") || !cr_read(cr::SPI_DATA, v))
        return false;
    signature = uint8_t(v);
    return true;
}

bool SerialSpiFlash::write_enable() { return start(spi_ins::WRITE_ENABLE, 0, CTL_WREN, "WREN command"); }

// For a page program (5050, 5000, 100) the first 5000 polls run without a pause and the last 50
// sleep 100 ms each, adding about 5 seconds before giving up. Sector erase (80, 0, 200) sleeps
// before every poll, about 16 seconds in all.
bool SerialSpiFlash::wait_write_done(int limit, int sleep_from, uint64_t pause_ms) {
    bool timed_out = false;
    const bool ok = poll_status(
        [&] {
            uint32_t status = 0;
            if (!start(spi_ins::READ_STATUS, 0, CTL_RDSR, "RDSR") || !cr_read(cr::SPI_DATA, status))
                return Poll::FAILED;
            return (status & STATUS_WIP) ? Poll::AGAIN : Poll::DONE;
        },
        limit, sleep_from, pause_ms, timed_out);
    if (timed_out) {
        // No command set exists until a probe has succeeded, hence the check.
        if (command_set_) command_set_->reset();
        return fail(fwburn_flash_msg::ERR_SPI_WIP);
    }
    return ok;
}

bool SerialSpiFlash::probe_flash() {
    geometry_ = FlashGeometry{};
    geometry_.write_buffer_size = BLOCK_SIZE;
    geometry_.region_count = 1;
    geometry_.regions[0].sector_size = SECTOR_SIZE;
    // Yields 0xFFFF0000, which rounds an address down to its 64 KB sector.
    geometry_.regions[0].sector_mask = uint32_t(-int64_t(SECTOR_SIZE));

    uint32_t found = 0, device_size = 0;
    for (uint32_t i = 0; i <= MAX_BANK; ++i) {
        uint8_t v = 0;
        if (!select_bank(i) || !read_signature(spi_ins::READ_SIGNATURE, v)) return false;
        // This test must precede the range check, which would otherwise reject the silent bank as
        // a bad signature. Stopping here also means that devices have to fill the banks from 0
        // without a gap.
        if (v == 0xFF) break;  // no device answers here or further on
        if (v < SPI_SIGNATURE_FIRST || v > SPI_SIGNATURE_LAST)
            return fail(fwburn_flash_msg::ERR_SPI_SIGNATURE, v, int(i));
        const uint32_t size = spi_device_size(v);
        // The first device sets the size that the later ones must match, because one bank shift
        // serves them all.
        if (found == 0) device_size = size;
        else if (size != device_size)
            return fail(fwburn_flash_msg::ERR_SPI_SIZES_DIFFER, int(i), size, int(i) - 1, device_size);
        ++found;
    }
    // The probe switched banks behind the bookkeeping's back.
    current_bank_ = -1;
    // Without a device the flash would pass for one of the default size and
    // every read and write would go nowhere.
    if (found == 0) return fail(fwburn_flash_msg::ERR_SPI_NO_DEVICE);
    // Two devices with signature 0x13 are 1 MiB each: the total is 0x200000 bytes, or 32 sectors,
    // and the shift found below is 20.
    geometry_.total_size = found * device_size;
    geometry_.regions[0].sector_count = geometry_.total_size / SECTOR_SIZE;
    unsigned shift = 0;
    while (device_size && (uint64_t(1) << shift) < device_size) ++shift;
    bank_shift_ = shift;
    command_set_ = std::make_unique<SpiCommandSet>(*this);
    return true;
}

bool SpiCommandSet::erase_sector(uint32_t address) {
    if (spi_.options().no_erase) return true;
    // Serial flash drops its write enable after each erase or program, so every operation has to
    // send it anew. The bank is not selected here; the caller must have done so for this address.
    return spi_.write_enable() && spi_.start(spi_ins::SECTOR_ERASE, address, CTL_SECTOR_ERASE, "ES") &&
           spi_.wait_write_done(ERASE_POLLS, 0, ERASE_POLL_MS);
}

bool SpiCommandSet::page_program(uint32_t address, const uint8_t* data, uint32_t length) {
    // The control value for page programming has the 16-byte size built in, so another length
    // cannot be sent with it.
    if (length != SerialSpiFlash::BLOCK_SIZE)
        return spi_.fail(fwburn_flash_msg::ERR_SPI_BLOCK_SIZE, int(length), int(SerialSpiFlash::BLOCK_SIZE));
    return spi_.write_enable() &&
           spi_.start(spi_ins::PAGE_PROGRAM, address, CTL_PAGE_PROGRAM, "PP command", data, length) &&
           spi_.wait_write_done(5050, 5000, 100);
}

bool SpiCommandSet::write(uint32_t address, const void* data, uint32_t length, bool no_erase, bool no_verify) {
    if (!spi_.is_open()) return spi_.fail(fwburn_flash_msg::ERR_NOT_OPENED);
    if (address & 3) return spi_.fail(fwburn_flash_msg::ERR_ADDRESS_ALIGN);
    // Both callbacks serve write_in_blocks: this one programs a single 16-byte block, the next
    // turns a differing byte into the error text with its address and both values.
    auto program = [&](uint32_t base, const uint8_t* block) {
        return page_program(base, block, SerialSpiFlash::BLOCK_SIZE);
    };
    auto mismatch = [&](uint32_t at, uint8_t expected, uint8_t actual) {
        return spi_.fail(fwburn_flash_msg::ERR_SPI_VERIFY, at, expected, actual);
    };
    return write_in_blocks(address, data, length, SerialSpiFlash::BLOCK_SIZE, no_erase, no_verify,
                           spi_.options().no_burn, program, mismatch);
}

}  // namespace fwburn
