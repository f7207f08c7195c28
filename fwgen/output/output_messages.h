// Messages of the image creator's output writers.
#pragma once

namespace fwgen_output_msg {

inline constexpr char FORMAT_NOT_SUPPORTED[] = "Output image format \"%s\" is not supported.\n";
inline constexpr char CANT_OPEN[] = "Can't open file \"%s\": %s";
inline constexpr char WRITE_FAILED[] = "Write failed: %s.";
inline constexpr char HCA_FORMATS[] = "Error: HCA image compiler currently supports only IMAGE and BINARY formats\n";
// A switch image that runs past the last EEPROM of its table: the build's size
// checks keep this from happening, the writers refuse it all the same.
inline constexpr char PAST_EEPROMS[] = "Image offset 0x%x lies past the EEPROMs of the table.";

// Word list.
inline constexpr char WL_MARK[] = "#\n";
inline constexpr char WL_START[] = "# Section %s start, EEPROM:%02x OFFSET:%08x (%08x)\n";
inline constexpr char WL_END[] = "# Section %s end\n";
inline constexpr char WL_WORD[] = "0x%08x  # EEPROM:%02x OFFSET:%08x (%08x)\n";

// Per-EEPROM files: the output path, an underscore, the I2C address.
inline constexpr char EEPROM_FILE[] = "%s_%02x.bin";

}  // namespace fwgen_output_msg
