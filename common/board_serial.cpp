/*
 * Packs date, board number and chip into one mixed-radix slot, placed below the company and type.
 */
#include "common/board_serial.h"

uint64_t board_serial_guid(uint32_t company, uint32_t type, const BoardSerial& s) {
    const uint32_t board = ((12 * s.year + s.month - 1) * 31 + s.day - 1) * 1000 + s.number - 1;
    // 01/01/07, board 1, chip 3: 2604000 * 112 + 16 = 0x11623210.
    const uint64_t slot = uint64_t(board * 112) + uint32_t(s.chip * 8 - 8);
    const uint32_t high = (company << 8 | type) | uint32_t(slot >> 32);
    return uint64_t(high) << 32 | uint32_t(slot);
}
