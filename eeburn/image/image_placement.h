// Whether an image file can go into a switch as the switch will boot it: the
// file's blocks, the EEPROM table its boot section carries, the copy's size and
// the switch's own EEPROMs must all tell the same story before anything is
// written. A burn that trusted one of them alone wrote sections where the
// switch never looks and then read them back from the same wrong place.
#pragma once

#include <cstdint>

#include "common/last_error.h"
#include "eeburn/device/eeprom.h"
#include "eeburn/image/eeprom_image.h"
#include "eeburn/image/eeprom_image_file.h"

// The table itself: n EEPROMs first, then empty entries; each EEPROM named
// once, with a 7-bit address and a size its 16-bit offsets can reach.
namespace eeburn {

bool check_eeprom_table(const swimage::AddressConvertor& table, LastError& err);

// The file's copy begins at the table's first EEPROM, and every block of the
// file lies inside an EEPROM of the table.
bool check_image_blocks(const EepromImageFile& file, const swimage::AddressConvertor& table, LastError& err);

// The switch: it boots from the table's first EEPROM, the file names the
// switch's device type (when it names one), and every EEPROM of the table answers.
bool check_switch_eeproms(Eeprom& device, const EepromImageFile& file, const swimage::AddressConvertor& table,
                          LastError& err);

// The table the switch's valid copy carries describes the EEPROMs the switch
// has: the image's must be the same.
bool check_same_table(const swimage::AddressConvertor& image, const swimage::AddressConvertor& on_switch,
                      LastError& err);

// A failsafe copy of copy_size bytes fits between the start and the secondary
// copy's base, and again from that base to the end of the table.
bool check_copy_room(uint32_t copy_size, uint32_t secondary_base, const swimage::AddressConvertor& table,
                     LastError& err);

}  // namespace eeburn
