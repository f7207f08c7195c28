#include "common/board_serial.h"

#include <gtest/gtest.h>

TEST(BoardSerial, GuidsCountDaysBoardsAndChipsAboveTheCompany) {
    // 01/01/07, board 1, chip 3: the burner's -bsn VT12345-A010107-001-03.
    EXPECT_EQ(0x0002C90111623210u, board_serial_guid(0x0002C9, 0x01, {1, 1, 7, 1, 3}));
    EXPECT_EQ(0x0002C90100000000u, board_serial_guid(0x0002C9, 0x01, {1, 1, 0, 1, 1}));
    // The last slot of the century still fits below the type.
    EXPECT_EQ(0x0002C901F8563788u, board_serial_guid(0x0002C9, 0x01, {31, 12, 99, 999, 14}));
}
