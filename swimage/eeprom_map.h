// Where an offset of a switch image copy lies: the EEPROM table entries hold
// the copy one after the other, each from its offset 0.
#pragma once

#include <cstdint>

namespace swimage {

struct EepromPlace {
    uint8_t address = 0;    // I2C address of the EEPROM
    uint32_t position = 0;  // offset inside it
};

// The place of image offset x among the table's entries (in table order); an
// offset past every entry maps to address 0, position 0.
EepromPlace place_in_eeproms(const uint32_t* table, int entries, uint32_t x);

}  // namespace swimage
