/*
 * Drives a parallel NOR flash through the gateway registers in CR space and learns the part's
 * layout from its own CFI table. A cycle needs the bank lines set first; the command word then
 * starts it and is polled until the gateway is idle. Probing runs the query, copies the result
 * into the geometry shared with the base class, rejects layouts that are not supported and creates
 * the command set that matches the part. The report functions turn a record into text without
 * touching the device.
 */
#include "fwburn/flash/cfi_flash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/be_words.h"
#include "devaccess/cr_space.h"
#include "devaccess/flash_commands.h"
#include "fwburn/flash/amd_command_set.h"
#include "fwburn/flash/flash_parts.h"
#include "fwburn/flash/flash_kinds.h"
#include "fwburn/flash/flash_messages.h"
#include "fwburn/flash/intel_command_set.h"

namespace fwburn {

namespace {

// The low 19 address bits, one 512 KB bank. The bits above them reach the part through the GPIO
// bank lines, so 0x80010 is offset 0x10 in bank 1.
constexpr uint32_t GATEWAY_ADDR_MASK = 0x7FFFF;
constexpr uint32_t GATEWAY_READ = 0x20000000;
constexpr uint32_t GATEWAY_WRITE = 0x40000000;
constexpr uint32_t GATEWAY_BUSY_FROM = 0x20000000;  // any of bits 29-31
// GPIO bits 4 to 6, three lines that select one of eight banks, 4 MB in total.
constexpr uint32_t BANK_GPIO_BITS = 0x70;
constexpr int GATEWAY_POLLS = 5000;

constexpr size_t QUERY_SIZE = 1024;  // the query's work buffer

// The query table stores 16-bit values low byte first: bytes 0x40, 0x00 give 0x0040.
uint16_t le16(uint8_t lo, uint8_t hi) { return uint16_t(lo | (hi << 8)); }

// 2^n, saturated so that a nonsensical exponent cannot overflow.
uint32_t pow2(unsigned n) { return n >= 32 ? 0xFFFFFFFFu : (n == 31 ? 0x80000000u : (1u << n)); }

// base * 2^n, saturated at 32 bits. With n below 32 the 64-bit shift cannot lose bits; a base of
// 16 with n = 5 gives 512.
uint32_t scaled(uint32_t base, unsigned n) {
    const uint64_t v = n >= 32 ? UINT64_MAX : (uint64_t(base) << n);
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(v);
}

// Binary-coded decimal: the high nibble is volts, the low one tenths, so 0x27 is 2.7 V.
float volts(uint8_t code) { return float(code >> 4) + float(code & 0x0F) / 10.0f; }

uint32_t round_up4(uint32_t v) { return (v + 3) & ~3u; }

}  // namespace

std::unique_ptr<FlashDevice> make_cfi_flash() { return std::make_unique<CfiFlash>(); }

CfiFlash::CfiFlash() {
    // Must agree with GATEWAY_ADDR_MASK, which keeps the 19 bits below the bank number. The
    // current bank starts at -1, which is no valid bank number.
    bank_shift_ = BANK_SHIFT;
    current_bank_ = -1;
}

bool CfiFlash::open(const char* device, bool force_lock, bool skip_init, const FlashOptions& options) {
    // Configured before the open, so the message about the scratchpad appears even when the device
    // cannot be opened. A null sink is replaced by the silent one.
    scratchpad_.configure(options.scratchpad, options.out ? *options.out : MessageSink::silent());
    return FlashDevice::open(device, force_lock, skip_init, options);
}

// Makes the three bank lines usable by select_bank: their direction bits are set and their bits in
// both mode registers cleared, leaving the other pins as they were. The four registers are read
// before the first write, so a failed read changes nothing.
bool CfiFlash::setup_gpio() {
    if (!is_open()) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    const uint32_t regs[4] = {cr::GPIO_DIR, cr::GPIO_MODE0, cr::GPIO_MODE1, cr::GPIO_DATA};
    uint32_t saved[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        if (!cr_read(regs[i], saved[i])) return false;
    // Registered before the writes below, so that a failure halfway through them still has the old
    // values on record. GPIO_DATA is included because select_bank changes these lines through the
    // clear and set registers.
    for (int i = 0; i < 4; ++i) restore_on_close(regs[i], saved[i]);
    uint32_t lock_reg = 0;
    return cr_write(cr::GPIO_DIR, saved[0] | BANK_GPIO_BITS) && cr_write(cr::GPIO_MODE0, saved[1] & ~BANK_GPIO_BITS) &&
           cr_write(cr::GPIO_MODE1, saved[2] & ~BANK_GPIO_BITS) && cr_read(cr::GPIO_LOCK, lock_reg) &&
           cr_write(cr::GPIO_LOCK, (lock_reg & 0x3FFFFFFF) | 0x40000000);
}

bool CfiFlash::select_bank(uint32_t bank) {
    if (!is_open()) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    // The clear must come first, since the set register can only raise lines: going from bank 3 to
    // bank 4 without it would leave 7 on the lines. Bank 5 is written as 0x50.
    return cr_write(cr::GPIO_CLEAR, BANK_GPIO_BITS) && cr_write(cr::GPIO_SET, (bank & 7) << 4);
}

// Polls without sleeping, so the limit is a number of register reads and not a time. The operation
// name goes into the timeout text.
bool CfiFlash::wait_gateway(const char* operation) {
    for (int i = 0; i < GATEWAY_POLLS; ++i) {
        uint32_t v = 0;
        if (!cr_read(cr::PAR_GW_CMD, v)) return false;
        // Being below 0x20000000 means that bits 29 to 31 are all clear, that is, neither the read
        // nor the write request is still pending.
        if (v < GATEWAY_BUSY_FROM) return true;
    }
    return fail(fwburn_flash_msg::ERR_CFI_GATEWAY_TIMEOUT, operation);
}

// Stores the word only on success; on failure the caller's variable keeps its old value.
bool CfiFlash::read4(uint32_t address, uint32_t* word) {
    if (!is_open()) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    if (address & 3) return fail(fwburn_flash_msg::ERR_ADDRESS_ALIGN);
    // The gateway command carries just the offset within a bank, so the bank has to be right
    // before it is issued.
    if (!set_bank_for(address)) return false;
    uint32_t v = 0;
    // The data register is read only after the command has gone idle; before that it need not hold
    // this word. Its top byte is the one at the lowest flash address, and the conversion below
    // puts the bytes in memory in flash order on either kind of host.
    if (!cr_write(cr::PAR_GW_CMD, (address & GATEWAY_ADDR_MASK) | GATEWAY_READ) || !wait_gateway("Read") ||
        !cr_read(cr::PAR_GW_DATA, v))
        return false;
    *word = host_to_be32(v);
    return true;
}

bool CfiFlash::write_cycle(uint32_t address, uint8_t byte) {
    if (!is_open()) return fail(fwburn_flash_msg::ERR_NOT_OPENED);
    // The data goes in first because writing the command starts the cycle. The byte sits in the
    // top eight bits, the lane of the lowest address, whatever the low address bits are.
    return cr_write(cr::PAR_GW_DATA, uint32_t(byte) << 24) &&
           cr_write(cr::PAR_GW_CMD, (address & GATEWAY_ADDR_MASK) | GATEWAY_WRITE) && wait_gateway("Write");
}

// Word address 0x55; an x16 part in byte mode takes byte addresses, where the
// word is at 0xAA and byte 0x55 is word 0x2A, which the part ignores.
uint32_t CfiFlash::query_address() const { return options().byte_mode ? 0xAA : 0x55; }

// Reads the table in steps, since each part tells where the next one lies: the signature gives the
// stride, the region count the length of the region list, and the primary table address the place
// of the extended fields. The buffer is indexed by flash offset. On failure the record keeps
// whatever was filled in so far.
bool CfiFlash::query_cfi(CfiRecord& r) {
    r = CfiRecord{};
    uint8_t buf[QUERY_SIZE];
    memset(buf, 0xFF, sizeof buf);

    // Query mode is entered in bank 0, where the table is read.
    const uint32_t q = query_address();
    // READ_ARRAY first takes the part out of whatever mode it was left in, so that QUERY is seen
    // as a fresh command.
    if (!set_bank_for(0) || !write_cycle(q, cfi_cmd::READ_ARRAY) || !write_cycle(q, cfi_cmd::QUERY)) return false;
    if (!read(0x10, buf + 0x10, 4) || !read(0x20, buf + 0x20, 8)) return false;

    // The stride between table bytes in the flash's address space: 1 on a byte-wide part, 2 where
    // an x16 part answers on every second byte and "QRY" from 0x10 appears at 0x20, 0x22 and 0x24.
    uint32_t s;
    if (memcmp(buf + 0x10, "QRY", 3) == 0) {
        s = 1;
    } else if (buf[0x20] == 'Q' && buf[0x22] == 'R' && buf[0x24] == 'Y') {
        s = 2;
    } else {
        // Copied with a terminator because the bytes are printed as strings; a zero byte among
        // them cuts the text short.
        char at10[4], at20[8];
        memcpy(at10, buf + 0x10, 3);
        at10[3] = 0;
        memcpy(at20, buf + 0x20, 7);
        at20[7] = 0;
        output().print(fwburn_flash_msg::CFI_RECEIVED_10, at10);
        output().print(fwburn_flash_msg::CFI_RECEIVED_20, at20);
        return fail(fwburn_flash_msg::ERR_CFI_QUERY);
    }
    // Takes a CFI address, not a buffer offset: at stride 2, at(0x27) is buf[0x4E]. The bytes must
    // have been read before.
    auto at = [&](uint32_t x) { return buf[s * x]; };

    // Covers the two ID bytes and CFI addresses 0x10 to 0x2F at either stride, which includes the
    // region count at 0x2C.
    if (!read(0, buf, 4) || !read(16 * s, buf + 16 * s, 32 * s)) return false;
    r.manufacturer_id = at(0);
    r.device_id = at(1);
    for (int i = 0; i < 3; ++i) r.query_string[i] = char(at(0x10 + i));
    r.primary_command_set = le16(at(0x13), at(0x14));
    r.primary_table = le16(at(0x15), at(0x16));
    r.alternate_command_set = le16(at(0x17), at(0x18));
    r.alternate_table = le16(at(0x19), at(0x1A));
    r.vcc_min = volts(at(0x1B));
    r.vcc_max = volts(at(0x1C));
    r.vpp_min = volts(at(0x1D));
    r.vpp_max = volts(at(0x1E));
    r.typical_write_timeout = pow2(at(0x1F));
    // A zero exponent here means that the operation is not supported. It is kept as 0, as pow2(0)
    // would turn it into a timeout of 1.
    r.typical_buffer_timeout = at(0x20) ? pow2(at(0x20)) : 0;
    r.typical_block_erase_timeout = pow2(at(0x21));
    r.typical_chip_erase_timeout = at(0x22) ? pow2(at(0x22)) : 0;
    // The maxima are stored as exponents of a factor over the typical value: 16 us typical with
    // exponent 5 is 512 us.
    r.max_write_timeout = scaled(r.typical_write_timeout, at(0x23));
    r.max_buffer_timeout = at(0x24) ? scaled(r.typical_buffer_timeout, at(0x24)) : 0;
    r.max_block_erase_timeout = scaled(r.typical_block_erase_timeout, at(0x25));
    r.max_chip_erase_timeout = at(0x26) ? scaled(r.typical_chip_erase_timeout, at(0x26)) : 0;
    // The size must fit in 32 bits, so saturating is not good enough here. 0x16 gives 4 MB.
    if (at(0x27) >= 32) return fail(fwburn_flash_msg::ERR_CFI_DEVICE_SIZE, int(at(0x27)));
    r.device_size = pow2(at(0x27));
    r.interface_code = le16(at(0x28), at(0x29));
    r.write_buffer_size = at(0x2A) ? pow2(at(0x2A)) : 0;

    const uint32_t regions = buf[s * 0x2C];
    // Checked before the list is read, as the count sizes both that read and the loop over the
    // record's fixed array.
    if (regions > uint32_t(FlashGeometry::MAX_REGIONS))
        return fail(fwburn_flash_msg::ERR_CFI_TOO_MANY_REGIONS, int(regions), FlashGeometry::MAX_REGIONS);
    // The count byte plus four bytes per region, rounded up to whole words; one region at stride 1
    // reads 8 bytes from 0x2C.
    if (!read(0x2C * s, buf + 0x2C * s, 4 * s * (regions + 1))) return false;
    r.region_count = int(regions);
    for (uint32_t i = 0; i < regions; ++i) {
        const uint32_t e = 0x2D + 4 * i;
        EraseRegion& region = r.regions[i];
        // Stored as the count minus one, then the size in units of 256 bytes: 3F 00 00 01 is 64
        // sectors of 64 KB. The mask is the negated size, 0xFFFF0000 here, and relies on the size
        // being a power of two.
        region.sector_count = uint32_t(le16(at(e), at(e + 1))) + 1;
        region.sector_size = uint32_t(le16(at(e + 2), at(e + 3))) * 256;
        region.sector_mask = uint32_t(-int64_t(region.sector_size));
    }

    // The extended fields reach table address + 12, so that byte must lie in
    // the work buffer too.
    const uint32_t t = r.primary_table;
    const uint32_t end = s * (t + 12) + 1;
    if (end > QUERY_SIZE) return fail(fwburn_flash_msg::ERR_CFI_EXT_TOO_LARGE, int(QUERY_SIZE));
    // Reads must start and end on word boundaries. A table at 0x41 with stride 1 ends before 0x4E,
    // so 0x40 to 0x4F is read; rounding up cannot pass the buffer, whose size is a multiple of 4.
    const uint32_t start = (s * t) & ~3u;
    if (!read(start, buf + start, round_up4(end) - start)) return false;
    if (at(t) != 'P' || at(t + 1) != 'R' || at(t + 2) != 'I') return fail(fwburn_flash_msg::ERR_CFI_BAD_PRI);
    for (int i = 0; i < 3; ++i) r.extended_string[i] = char(at(t + i));
    r.major_version = at(t + 3);
    r.minor_version = at(t + 4);
    // In table order, from table address + 5 to + 12; the loop below depends on this order.
    uint8_t* nibbles[8] = {&r.sensitive_unlock,  &r.erase_suspend,     &r.sector_protect, &r.temporary_unprotect,
                           &r.protection_scheme, &r.simultaneous, &r.burst_mode,     &r.page_mode};
    for (uint32_t i = 0; i < 8; ++i) *nibbles[i] = at(t + 5 + i) & 0x0F;
    return true;
}

// The query result is held back until the reset has been tried. Before a command set exists, the
// raw READ_ARRAY cycle does the same job, in bank 0 if the query got as far as selecting it.
bool CfiFlash::requery(CfiRecord& record) {
    const bool queried = query_cfi(record);
    // Leave query mode even when the query failed half-way.
    const bool back = command_set_ ? command_set_->reset() : write_cycle(query_address(), cfi_cmd::READ_ARRAY);
    return queried && back;
}

// The record and geometry are filled before the checks, so they describe the part even when it is
// refused. No reset is sent here: the part is still in query mode on return.
bool CfiFlash::probe_flash() {
    if (!query_cfi(cfi_)) return false;
    geometry_ = FlashGeometry{};
    geometry_.region_count = cfi_.region_count;
    for (int i = 0; i < cfi_.region_count; ++i) geometry_.regions[i] = cfi_.regions[i];
    geometry_.write_buffer_size = cfi_.write_buffer_size;
    geometry_.total_size = cfi_.device_size;
    geometry_.command_set = cfi_.primary_command_set;

    if (cfi_.write_buffer_size > CFI_MAX_WRITE_BUFFER)
        return fail(fwburn_flash_msg::ERR_CFI_BUFFER_SIZE, int(cfi_.write_buffer_size), int(CFI_MAX_WRITE_BUFFER));
    // Several regions are accepted only in a boot-block layout, whose small blocks are handled
    // together as one sector.
    if (geometry_.region_count > 1 && !is_boot_block(geometry_)) return fail(fwburn_flash_msg::ERR_CFI_SECTOR_SIZES);

    switch (cfi_.primary_command_set) {
    case CFI_COMMAND_SET_AMD:
        // The command set keeps references to this object and its scratchpad, so it must not
        // outlive them.
        command_set_ = std::make_unique<AmdCommandSet>(*this, scratchpad_);
        break;
    case CFI_COMMAND_SET_INTEL:
        // Byte programming is used on request and also where the part reports no write buffer.
        if (options_.byte_write || cfi_.write_buffer_size == 0)
            command_set_ = std::make_unique<IntelByteCommandSet>(*this);
        else
            command_set_ = std::make_unique<IntelBufferedCommandSet>(*this);
        break;
    default: return fail(fwburn_flash_msg::ERR_CFI_COMMAND_SET, int(cfi_.primary_command_set));
    }
    return true;
}

CfiRecord record_from_geometry(const FlashGeometry& geometry) {
    CfiRecord r;
    r.primary_command_set = geometry.command_set;
    r.write_buffer_size = geometry.write_buffer_size;
    r.device_size = geometry.total_size;
    r.region_count = geometry.region_count;
    for (int i = 0; i < geometry.region_count; ++i) r.regions[i] = geometry.regions[i];
    return r;
}

std::string format_cfi(const CfiRecord& r) {
    std::string out;
    auto label = [&](const char* text) { out += format_text(fwburn_flash_msg::CFI_LABEL, text); };

    out += "\n";
    label("CFI Query String Read:");
    out += format_text("[%s]\n", r.query_string);
    label("Primary table address at offset:");
    out += format_text("[0x%2x] hex.\n", r.primary_table);
    label("Manufacturer ID, Device ID:");
    out += format_text("[0x%02x,0x%02x] hex.\n", r.manufacturer_id, r.device_id);
    label("Command set:");
    out += format_text("[0x%04x] hex.\n", r.primary_command_set);
    label("Write buffer:");
    out += format_text("[%d] bytes\n", int(r.write_buffer_size));

    out += "\n----Voltage and Signal Timing Parameters-------------------\n";
    label("Vcc operating voltage:");
    out += format_text("[%2.3f] to [%2.3f] Volts\n", double(r.vcc_min), double(r.vcc_max));
    label("Vpp operating voltage:");
    // A zero minimum stands for a part without a Vpp supply range.
    if (r.vpp_min == 0) out += "Device does not support Vpp voltage.\n";
    else out += format_text("[%2.3f] to [%2.3f] Volts\n", double(r.vpp_min), double(r.vpp_max));

    const char* NOT_SUPPORTED = "Not supported in this device.\n";
    const struct {
        const char* text;
        uint32_t value;
        const char* unit;
        const char* none;  // printed instead of a zero value; nullptr: the zero is printed
    } timeouts[] = {
        {"Typical timeout for single write (micro-sec):", r.typical_write_timeout, "us", nullptr},
        {"Typical timeout for buffer write (micro-sec):", r.typical_buffer_timeout, "us",
         "Buffer writes not supported in this device.\n"},
        {"Typical timeout for block erase (milli-sec):", r.typical_block_erase_timeout, "ms", nullptr},
        {"Typical timeout for chip erase (milli-sec):", r.typical_chip_erase_timeout, "ms", NOT_SUPPORTED},
        {"Maximum timeout for single write (micro-sec) :", r.max_write_timeout, "us", nullptr},
        {"Maximum timeout for buffer write (micro-sec) :", r.max_buffer_timeout, "us", NOT_SUPPORTED},
        {"Maximum timeout for block erase (milli-sec) :", r.max_block_erase_timeout, "ms", nullptr},
        {"Maximum timeout for chip erase (milli-sec) :", r.max_chip_erase_timeout, "ms", NOT_SUPPORTED},
    };
    for (const auto& t : timeouts) {
        label(t.text);
        // Rows without a replacement text print their zero, as a record made from a geometry does
        // for single writes.
        if (t.none && t.value == 0) out += t.none;
        else out += format_text("[%8i]%s\n", int(t.value), t.unit);
    }

    out += "\n----Sector Organization Parameters-------------------\n\n";
    label("Device size:");
    // 131072 bytes are one Mbit, so 4194304 bytes print as 32.
    out += format_text("[%8li] bytes, or [%2i] Mbit\n", long(r.device_size), int(r.device_size / 131072));
    label("Number of erase block regions:");
    out += format_text("%d\n", r.region_count);
    for (int i = 0; i < r.region_count; ++i)
        out += format_text("  Size:[%8lx] bytes, Mask [%08x], [Number:[%4i]\n", long(r.regions[i].sector_size),
                           r.regions[i].sector_mask, int(r.regions[i].sector_count));

    out += "\n----Primary Vendor-Specific Extended Parameters----\n\n";
    label("CFI Extended String Read:");
    out += format_text("[%s]\n", r.extended_string);
    const struct {
        const char* text;
        uint8_t value;
    } fields[] = {
        {"Major version:", r.major_version},
        {"Minor version:", r.minor_version},
        {"Sensitive Unlock:", r.sensitive_unlock},
        {"Erase Suspend:", r.erase_suspend},
        {"Sector Protect:", r.sector_protect},
        {"Temporary Sector Unprotect:", r.temporary_unprotect},
        {"Protection Scheme:", r.protection_scheme},
        {"Is simultaneous? :", r.simultaneous},
        {"Is Burst capable? :", r.burst_mode},
        {"Is Page capable? :", r.page_mode},
    };
    for (const auto& f : fields) {
        label(f.text);
        // Printed in hex, so a version stored as the character '1' shows as 31.
        out += format_text("[%3x]\n", f.value);
    }
    out += "Done.\n\n";
    return out;
}

}  // namespace fwburn
