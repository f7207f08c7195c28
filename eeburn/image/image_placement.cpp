/*
 * Compares an image file, its EEPROM table and the switch, one aspect per function; none of them
 * writes to the device, and the first mismatch ends a check with its message in err.
 * check_eeprom_table has to pass first, because check_image_blocks and check_switch_eeproms take
 * the table's front entry as the boot EEPROM without testing it. The checks keep no state between
 * calls, so the caller decides which ones apply and must stop at a false.
 */
#include "eeburn/image/image_placement.h"

#include <vector>

#include "swimage/switch_layout.h"
#include "eeburn/image/image_messages.h"

namespace eeburn {

using namespace swimage;

namespace {

// An EEPROM offset is two bytes on the bus.
constexpr uint32_t EEPROM_REACH = 0x10000;
// I2C addresses have 7 bits, so 0x7f is the highest one accepted.
constexpr uint8_t I2C_ADDRESS_LIMIT = 0x80;

// Null when no used entry has this address. Entries of size 0 are passed over, so an empty entry
// cannot match address 0.
const EepromEntry* entry_of(const AddressConvertor& table, uint8_t a) {
    for (const EepromEntry& e : table.entries())
        if (e.size != 0 && e.i2cAddress == a) return &e;
    return nullptr;
}

}  // namespace

// One pass over the entries, remembering the first empty one. With entries 0 and 2 used and entry
// 1 empty, first_empty is 1 when i reaches 2, and the gap is reported as 1 and 2.
bool check_eeprom_table(const AddressConvertor& table, LastError& err) {
    const std::vector<EepromEntry>& entries = table.entries();
    int first_empty = -1;
    for (int i = 0; i < int(entries.size()); ++i) {
        const EepromEntry& e = entries[size_t(i)];
        // Empty means that both values are zero. An address without a size, or a size without an
        // address, falls through to the checks below and gets its own message.
        if (e.size == 0 && e.i2cAddress == 0) {
            if (first_empty < 0) first_empty = i;
            continue;
        }
        if (first_empty >= 0) return err.fail(eeburn_image_msg::TABLE_GAP, first_empty, i);
        if (e.i2cAddress == 0 || e.i2cAddress >= I2C_ADDRESS_LIMIT)
            return err.fail(eeburn_image_msg::TABLE_BAD_ADDRESS, i, e.i2cAddress);
        if (e.size == 0) return err.fail(eeburn_image_msg::TABLE_NO_SIZE, i, e.i2cAddress);
        // A size of exactly 0x10000 passes, since its last byte is at offset 0xffff.
        if (e.size > EEPROM_REACH) return err.fail(eeburn_image_msg::TABLE_TOO_LARGE, i, e.i2cAddress, e.size);
        // Every entry before i is in use here, as a gap would have returned already, so empty
        // entries never count as duplicates.
        for (int j = 0; j < i; ++j)
            if (entries[size_t(j)].i2cAddress == e.i2cAddress) return err.fail(eeburn_image_msg::TABLE_TWICE, e.i2cAddress);
    }
    // Entry 0 being empty means the whole table is: any used entry after it would have failed as a
    // gap.
    if (first_empty == 0) return err.fail(eeburn_image_msg::TABLE_EMPTY);
    return true;
}

bool check_image_blocks(const EepromImageFile& file, const AddressConvertor& table, LastError& err) {
    const uint8_t first = table.entries().front().i2cAddress;
    if (file.primaryAddress() != first) return err.fail(eeburn_image_msg::FIRST_BLOCK_ELSEWHERE, file.primaryAddress(), first);
    for (const EepromSection& block : file.sections()) {
        const EepromEntry* e = entry_of(table, block.i2cAddress);
        // The sum is made in 64 bits so that a large offset cannot wrap round to a small end. A
        // block that ends exactly at the EEPROM's size fits.
        if (!e || uint64_t(block.offset) + block.bytes.size() > e->size)
            return err.fail(eeburn_image_msg::BLOCK_OUTSIDE_TABLE, block.name.c_str(), block.i2cAddress, block.offset,
                            uint32_t(block.bytes.size()));
    }
    return true;
}

bool check_switch_eeproms(Eeprom& device, const EepromImageFile& file, const AddressConvertor& table,
                          LastError& err) {
    const uint8_t first = table.entries().front().i2cAddress;
    if (device.primaryAddress() != first) return err.fail(eeburn_image_msg::BOOTS_ELSEWHERE, first, device.primaryAddress());
    // Type 0 means the file names no device, and then the id is not read at all.
    if (file.deviceType() != 0) {
        uint32_t id = 0;
        if (!device.readDeviceId(id)) return err.fail(eeburn_image_msg::DEVICE_ID_FAILED, device.err());
        if (id != file.deviceType())
            return err.fail(eeburn_image_msg::DEVICE_TYPE_DIFFERS, file.path().c_str(), file.deviceType(), id);
    }
    // An absent EEPROM does not acknowledge its address; one byte tells.
    for (const EepromEntry& e : table.entries()) {
        // Empty entries close the table and have no device to probe.
        if (e.size == 0) continue;
        std::vector<uint8_t> probe;
        if (!device.read(e.i2cAddress, 0, 1, probe)) return err.fail(eeburn_image_msg::EEPROM_ABSENT, e.i2cAddress, device.err());
    }
    return true;
}

// Compares entry by entry, so the same EEPROMs in another order count as a difference: the order
// decides which linear address falls in which EEPROM.
bool check_same_table(const AddressConvertor& image, const AddressConvertor& on_switch, LastError& err) {
    const std::vector<EepromEntry>& a = image.entries();
    const std::vector<EepromEntry>& b = on_switch.entries();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].i2cAddress != b[i].i2cAddress || a[i].size != b[i].size)
            return err.fail(eeburn_image_msg::TABLE_DIFFERS, int(i), a[i].i2cAddress, a[i].size, b[i].i2cAddress, b[i].size);
    return true;
}

bool check_copy_room(uint32_t copy_size, uint32_t secondary_base, const AddressConvertor& table, LastError& err) {
    // The first copy occupies 0 up to copy_size and may touch the base but not cross it. With a
    // base of 0x8000 and a total of 0x10000, a copy of 0x8000 bytes passes both tests and one of
    // 0x8001 fails here.
    if (copy_size > secondary_base) return err.fail(eeburn_image_msg::COPY_OVERLAPS, copy_size, secondary_base);
    if (uint64_t(secondary_base) + copy_size > table.total())
        return err.fail(eeburn_image_msg::COPY_PAST_END, copy_size, secondary_base, table.total());
    return true;
}

}  // namespace eeburn
