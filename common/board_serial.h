// The rule that gives a board its GUIDs from its serial number: every day of
// every year, 1000 boards a day, 14 chips of 8 GUIDs a board, counted above a
// company id and a GUID type. The burners and the image creator's Perl calls
// share it.
#pragma once

#include <cstdint>

struct BoardSerial {
    uint32_t day = 1, month = 1, year = 0;  // year within the century
    uint32_t number = 1;                    // the board of the day, from 1
    uint32_t chip = 1;                      // the chip on the board, from 1
};

// The first GUID of the serial's chip: (company << 8 | type) in the high word,
// the chip's slot counted from 0 below it.
uint64_t board_serial_guid(uint32_t company, uint32_t type, const BoardSerial& serial);
