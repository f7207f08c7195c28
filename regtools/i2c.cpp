/*
 * Turns a command line into an I2cRequest and carries it out as a single transfer.
 * I2cCommandLine::parse first separates switches from positional arguments, then parse_positional
 * interprets the latter with the widths already known, and parse_write_data builds the bytes to
 * send. The first failure ends parsing with a message and a flag saying whether the usage follows.
 * run_i2c relies on the limits enforced there: it opens the device, sets the slave address, moves
 * the bytes and prints what was read.
 */
#include "regtools/i2c.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "common/numbers.h"
#include "regtools/device.h"
#include "regtools/regtools_messages.h"

namespace {

constexpr int MAX_HEX_LENGTH = 64;
// Indices of the positional arguments; MAX_POSITIONAL is their greatest number, not an index.
constexpr size_t DEVICE = 0, COMMAND = 1, SLAVE = 2, REGISTER = 3, DATA = 4, MAX_POSITIONAL = 5;

// The vopend type code that makes the library send this many address bytes.
int type_code(int address_width) {
    switch (address_width) {
    case 0: return VTCR_ADDR_NONE;
    case 2: return VTCR_ADDR_2BYTES;
    case 4: return VTCR_ADDR_4BYTES;
    default: return VTCR_ADDR_1BYTE;
    }
}

// The library's text for the failed transfer; a short count without an error
// code still reads as an I/O error rather than "Success".
const char* transfer_error_text(int err) {
    return vtcr_strerror(err != 0 ? err : EIO);
}

}  // namespace

// Switches may stand before, between or after the positional arguments, and each except -h takes
// the following argument as its value. Positional arguments are only collected here, because their
// meaning depends on switches that may come later.
bool I2cCommandLine::parse(const std::vector<std::string>& args) {
    request_ = I2cRequest{};
    usage_ = true;
    if (args.empty()) return error_.fail("%s", regtools_msg::TOO_FEW);

    std::vector<std::string> positional;
    bool width_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "-h") return error_.fail_text("");
        // Null when the switch is the last argument, which each branch must check before parsing
        // the number.
        const char* value = i + 1 < args.size() ? args[i + 1].c_str() : nullptr;
        int32_t number = 0;
        if (arg == "-a") {
            if (!value) return error_.fail("%s", regtools_msg::A_EXPECTED);
            if (!parse_i32(value, number)) return error_.fail("%s", regtools_msg::A_SYNTAX);
            if (number != 0 && number != 1 && number != 2 && number != 4)
                return error_.fail(regtools_msg::A_INVALID, number);
            request_.address_width = number;
        } else if (arg == "-d") {
            if (!value) return error_.fail("%s", regtools_msg::D_EXPECTED);
            // The -d and -x switches exclude each other because both set the length. Whichever
            // comes second is refused, so the message depends on their order.
            if (request_.hex_string) return error_.fail("%s", regtools_msg::D_AFTER_X);
            if (!parse_i32(value, number)) return error_.fail("%s", regtools_msg::WIDTH_SYNTAX);
            if (number != 1 && number != 2 && number != 4) return error_.fail(regtools_msg::D_INVALID, number);
            request_.data_width = number;
            request_.length = number;
            width_given = true;
        } else if (arg == "-x") {
            if (!value) return error_.fail("%s", regtools_msg::X_EXPECTED);
            if (width_given) return error_.fail("%s", regtools_msg::X_AFTER_D);
            if (!parse_i32(value, number)) return error_.fail("%s", regtools_msg::WIDTH_SYNTAX);
            // The upper limit is also the size of the read buffer in run_i2c, so raising one
            // without the other would overrun it. Zero is allowed.
            if (number < 0 || number > MAX_HEX_LENGTH) {
                usage_ = false;
                return error_.fail(regtools_msg::X_INVALID, number, MAX_HEX_LENGTH);
            }
            request_.hex_string = true;
            request_.length = number;
        } else {
            return error_.fail(regtools_msg::INVALID_SWITCH, arg.c_str());
        }
        // Steps over the value, which is why "-x -1" is judged as a number and not as an unknown
        // switch.
        ++i;
    }
    return parse_positional(positional);
}

bool I2cCommandLine::parse_positional(const std::vector<std::string>& positional) {
    const size_t count = positional.size();
    if (count <= SLAVE) return error_.fail("%s", regtools_msg::TOO_FEW);
    if (count > MAX_POSITIONAL) return error_.fail("%s", regtools_msg::TOO_MANY_READ);
    const std::string& command = positional[COMMAND];
    // Only the first letter decides, so "read" works like "r".
    if (command.empty() || (command[0] != 'r' && command[0] != 'w'))
        return error_.fail(regtools_msg::INVALID_COMMAND, command.c_str());
    request_.device = positional[DEVICE];
    request_.write = command[0] == 'w';

    uint32_t slave = 0;
    // The address is hexadecimal with or without 0x: "50" means 0x50, while "100" is 256 and is
    // refused because it does not fit the byte.
    if (parse_hex_u32(positional[SLAVE].c_str(), slave) != NumStatus::OK || slave > 0xFF)
        return error_.fail("%s", regtools_msg::SLAVE_SYNTAX);
    request_.slave = static_cast<uint8_t>(slave);

    if (request_.write) {
        // A write needs all five arguments even with -a 0, where the register must be given
        // although no address byte is sent.
        if (count < MAX_POSITIONAL) return error_.fail("%s", regtools_msg::TOO_FEW_WRITE);
    } else {
        // A read needs four arguments, or three with -a 0, where a register may still be given and
        // must then be valid.
        if (count < REGISTER + (request_.address_width != 0 ? 1 : 0))
            return error_.fail("%s", regtools_msg::TOO_FEW_READ);
        if (count > DATA) return error_.fail_text("");
    }
    if (count > REGISTER && parse_hex_u32(positional[REGISTER].c_str(), request_.reg) != NumStatus::OK)
        return error_.fail("%s", regtools_msg::REGISTER_SYNTAX);
    return !request_.write || parse_write_data(positional[DATA]);
}

bool I2cCommandLine::parse_write_data(const std::string& text) {
    if (!request_.hex_string) {
        uint32_t value = 0;
        if (parse_hex_u32(text.c_str(), value) != NumStatus::OK) return error_.fail("%s", regtools_msg::DATA_SYNTAX);
        // The highest byte goes first: "1234" with a width of 2 becomes 0x12, 0x34. Shorter input
        // is padded in front, so "a0b" becomes 0x0A, 0x0B.
        for (int i = request_.data_width - 1; i >= 0; --i) request_.data.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return true;
    }
    // A faulty data string is explained by its message alone.
    usage_ = false;
    if (text.size() % 2 != 0) return error_.fail("%s", regtools_msg::ODD_STRING);
    // A longer string is accepted, and only its first length bytes are sent.
    if (text.size() / 2 < static_cast<size_t>(request_.length))
        return error_.fail(regtools_msg::SHORT_STRING, text.size() / 2, request_.length);
    for (int i = 0; i < request_.length; ++i) {
        const std::string pair = text.substr(2 * static_cast<size_t>(i), 2);
        uint32_t byte = 0;
        // Exactly two digits: the number parser alone would also take a sign or a blank.
        if (!isxdigit(static_cast<unsigned char>(pair[0])) || !isxdigit(static_cast<unsigned char>(pair[1])) ||
            parse_hex_u32(pair.c_str(), byte) != NumStatus::OK)
            return error_.fail(regtools_msg::STRING_SYNTAX, pair.c_str());
        request_.data.push_back(static_cast<uint8_t>(byte));
    }
    return true;
}

std::string i2c_usage(const char* program) {
    return format_text(regtools_msg::USAGE_HEAD, program) + regtools_msg::USAGE_BODY;
}

int run_i2c(const I2cRequest& request) {
    ScopedDevice device(vopend(request.device.c_str(), type_code(request.address_width)));
    if (!device) {
        print_system_error("open", errno);
        return 1;
    }
    device.get()->slave_address = request.slave;

    // Cleared so that a short count can be told from an older error: if the library sets no code,
    // the message falls back to EIO.
    errno = 0;
    if (request.write) {
        const int moved = vwrite64(device.get(), request.reg, request.data.data(), request.length);
        if (moved != request.length) {
            printf(regtools_msg::WRITE_ERROR, request.slave, transfer_error_text(errno));
            return 1;
        }
        return 0;
    }
    uint8_t bytes[MAX_HEX_LENGTH] = {};
    const int moved = vread64(device.get(), request.reg, bytes, request.length);
    if (moved != request.length) {
        printf(regtools_msg::READ_ERROR, request.slave, transfer_error_text(errno));
        return 1;
    }
    if (request.hex_string) {
        for (int i = 0; i < request.length; ++i) printf(regtools_msg::I2C_BYTE, bytes[i]);
        printf("%s", regtools_msg::I2C_END);
        return 0;
    }
    uint32_t value = 0;
    // Rebuilds the word from big-endian bytes: 0x12, 0x34 gives 0x1234, printed with a width of 2
    // * 2 = 4 digits. Without -x the length is 1, 2 or 4, so the value fits 32 bits.
    for (int i = 0; i < request.length; ++i) value = value << 8 | bytes[i];
    printf(regtools_msg::I2C_VALUE, 2 * request.length, value);
    return 0;
}

int i2c_main(int argc, char** argv) {
    I2cCommandLine command_line;
    if (!command_line.parse(std::vector<std::string>(argv + 1, argv + argc))) {
        // Parse errors and usage go to standard output, whereas a failed open is reported on
        // standard error.
        printf("%s", command_line.err());
        if (command_line.usage_wanted()) printf("%s", i2c_usage(argv[0]).c_str());
        return 1;
    }
    return run_i2c(command_line.request());
}
