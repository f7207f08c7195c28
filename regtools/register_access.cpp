/*
 * Moves one CR-space word between a device and the command line. Both entry points call one shared
 * routine with a write flag; it parses the numbers, opens the device with an address width chosen
 * from its name, sets the optional slave and transfers the word. Parsing comes before opening, so
 * a bad number never reaches a device.
 */
#include "regtools/register_access.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/numbers.h"
#include "regtools/device.h"
#include "regtools/regtools_messages.h"

namespace {

constexpr int WORD_BYTES = 4;

// An empty address or value is a slip (an unset shell variable), not the number 0.
bool given_number(const char* text, uint32_t& out) { return *text && parse_u32(text, out); }

// Shared by both tools: the positional numbers come first, the optional slave last.
int access_register(int argc, char** argv, bool write) {
    // This count also places the slave: argv[3] for a read, argv[4] for a write.
    const int numbers = write ? 2 : 1;
    uint32_t address = 0;
    uint32_t value = 0;
    if (argc < 2 + numbers || !given_number(argv[2], address) || (write && !given_number(argv[3], value))) {
        printf(write ? regtools_msg::VWRITE_USAGE : regtools_msg::VREAD_USAGE, argv[0]);
        return 1;
    }
    const char* device_name = argv[1];
    ScopedDevice device(vopend(device_name, register_type_code(device_name)));
    if (!device) {
        print_system_error("vopen", errno);
        return 1;
    }
    if (argc > 2 + numbers) vset_i2c_slave(device.get(), static_cast<unsigned char>(unchecked_number(argv[2 + numbers])));

    // Cleared so that a failed transfer does not report an errno left by an earlier call.
    errno = 0;
    const int moved = write ? vwrite4(device.get(), address, value) : vread4(device.get(), address, &value);
    if (moved < 0) {
        print_system_error(write ? "vwrite" : "vread", errno);
        return 1;
    }
    if (moved < WORD_BYTES) {
        printf(write ? regtools_msg::WRITE_SHORT : regtools_msg::READ_SHORT, moved);
        return 1;
    }
    if (write) return 0;
    printf(regtools_msg::READ_RESULT, address, value);
    return WORD_BYTES;
}

}  // namespace

int register_type_code(const char* device) {
    // "/dev/vdt/vt21108_pci_i2cm0" holds both substrings and so gets four-byte addresses.
    const bool two_byte = strstr(device, "vt21108_pci") != nullptr && strstr(device, "i2cm") == nullptr;
    return two_byte ? VTCR_ADDR_2BYTES : VTCR_ADDR_4BYTES;
}

int vread_main(int argc, char** argv) {
    return access_register(argc, argv, false);
}

int vwrite_main(int argc, char** argv) {
    return access_register(argc, argv, true);
}
