/*
 * Finds the EEPROM holding an image offset by adding up entry sizes until the running end passes
 * it.
 */
#include "swimage/eeprom_map.h"

#include "swimage/switch_layout.h"

namespace swimage {

EepromPlace place_in_eeproms(const uint32_t* table, int entries, uint32_t x) {
    uint64_t before = 0;
    for (int i = 0; i < entries; ++i) {
        const uint64_t end = before + entry_size(table[i]);
        // An empty entry has end equal to before, which is at most x, so it is never chosen.
        if (end > x) return {uint8_t(entry_address(table[i])), uint32_t(x - before)};
        before = end;
    }
    return {};
}

}  // namespace swimage
