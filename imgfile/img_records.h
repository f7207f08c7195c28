// The text image file (.img): the words that begin its lines, and the records
// that a built image leaves for its header. The image creator writes these
// files; the switch burner and the remote burner read them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "swimage/address_convertor.h"

namespace img {

// Header directives.
inline constexpr char DEVICE_TYPE[] = "DEVICE_TYPE";
inline constexpr char MAJ_FW_VER[] = "MAJ_FW_VER";
inline constexpr char MIN_FW_VER[] = "MIN_FW_VER";
inline constexpr char SUB_MIN_FW_VER[] = "SUB_MIN_FW_VER";
inline constexpr char DEVMAP[] = "DEVMAP";
inline constexpr char REPLACE[] = "REPLACE";
// Fields that a burner replaces with the target's own values, and the CRC words it recomputes.
inline constexpr char FIELD_GUID[] = "GUID";
inline constexpr char FIELD_GUIDS[] = "GUIDS";
inline constexpr char FIELD_SYSGUID[] = "SYSGUID";
inline constexpr char FIELD_BSN[] = "BSN";
inline constexpr char FIELD_VSD[] = "VSD";
inline constexpr char FIELD_SIGNATURE[] = "SIGNATURE";
inline constexpr char FIELD_CRC[] = "CRC";
// Failsafe directives: where each image copy, its pointer sector and its signature lie.
inline constexpr char PS[] = "PS";
inline constexpr char SIGNATURE[] = "SIGNATURE";
inline constexpr char IMAGE[] = "IMAGE";
// Blocks.
inline constexpr char START[] = "START";
inline constexpr char END[] = "END";
// Lines begin with this (after blanks and tabs) to be comments.
inline constexpr char COMMENT = '#';

// Data bytes per line of a block.
inline constexpr int BYTES_PER_LINE = 4;
// The longest line (and word) the readers take at once, without its terminator.
inline constexpr int MAX_LINE = 1023;

}  // namespace img

// A field position: the flash position (device 0) for adapters; the offset
// inside the EEPROM at that I2C address for switches.
struct ReplaceRecord {
    uint32_t position = 0;
    uint8_t device = 0;
};

// A section CRC: its first byte, the last word it covers, and the CRC word.
struct CrcRecord {
    ReplaceRecord from;
    ReplaceRecord to;
    ReplaceRecord crc;
};

// What the header of a text image says, in the order it is written.
struct ImgHeader {
    uint32_t device_id = 0;
    std::optional<uint32_t> major, minor, subminor;  // each line only when known
    swimage::AddressConvertor eeproms;               // DEVMAP lines, in table order
    std::vector<ReplaceRecord> guid, guids, sysguid, bsn, vsd;
    std::vector<CrcRecord> crc;
};
