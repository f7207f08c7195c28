// The flash parts the drivers know, as the families detection accepts: the CFI
// command sets the parallel driver programs with, and the electronic
// signatures by which the serial driver sizes its SPI devices. The drivers
// decide by these rows and the supported-parts listing shows them.
#pragma once

#include <cstdint>

namespace fwburn {

inline constexpr uint16_t CFI_COMMAND_SET_INTEL = 1;
inline constexpr uint16_t CFI_COMMAND_SET_AMD = 2;

struct CfiCommandSetRow {
    uint16_t id;
    const char* style;
};

inline constexpr CfiCommandSetRow CFI_COMMAND_SETS[] = {
    {CFI_COMMAND_SET_AMD, "AMD-style"},
    {CFI_COMMAND_SET_INTEL, "Intel-style"},
};

// The largest write buffer the parallel driver fills in one go.
inline constexpr uint32_t CFI_MAX_WRITE_BUFFER = 32;

// An SPI device answers its size as an electronic signature s: 2^(s+1) bytes.
inline constexpr uint8_t SPI_SIGNATURE_FIRST = 0x10;  // 128 KiB
inline constexpr uint8_t SPI_SIGNATURE_LAST = 0x15;   // 4 MiB
constexpr uint32_t spi_device_size(uint8_t signature) { return 1u << (signature + 1); }

}  // namespace fwburn
