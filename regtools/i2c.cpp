#include "regtools/i2c.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "common/numbers.h"
#include "regtools/device.h"

namespace {

const char* const TOO_FEW = "Too few parameters.\n\n";
const char* const INVALID_SWITCH = "Invalid switch \"%s\".\n\n";
const char* const A_EXPECTED = "After \"-a\" switch address width is expected.\n\n";
const char* const A_SYNTAX = "Address width syntax error.\n\n";
const char* const A_INVALID = "Address width %d is invalid. May be 0, 1, 2 or 4.\n\n";
const char* const D_EXPECTED = "After \"-d\" switch data width is expected.\n\n";
const char* const D_AFTER_X = "Options \"-d\" and \"-x\" are mutually exclisive.\n\n";
const char* const WIDTH_SYNTAX = "Data width syntax error.\n\n";
const char* const D_INVALID = "Data width %d is invalid. May be 1, 2 or 4.\n\n";
const char* const X_EXPECTED = "After \"-x\" switch data width is expected.\n\n";
const char* const X_AFTER_D = "Options \"-x\" and \"-d\" are mutually exclisive.\n\n";
const char* const X_INVALID = "Data width %d is invalid. Should be >= 0 and <= %d.\n\n";
const char* const INVALID_COMMAND = "Invalid command \"%s\". May be \"r\" or \"w\".\n\n";
const char* const SLAVE_SYNTAX = "I2C Slave address syntax error.\n\n";
const char* const REGISTER_SYNTAX = "Register syntax error.\n\n";
const char* const DATA_SYNTAX = "Data syntax error.\n\n";
const char* const ODD_STRING = "Data string length must be even.\n\n";
const char* const SHORT_STRING = "Data string has %zu bytes, %d expected.\n\n";
const char* const STRING_SYNTAX = "Data string syntax error (%s).\n\n";
const char* const TOO_MANY_READ = "Too many parameters (for read command).\n\n";
const char* const TOO_FEW_READ = "Too few parameters (for read command).\n\n";
const char* const TOO_FEW_WRITE = "Too few parameters (for write command).\n\n";
const char* const READ_ERROR = "I2C read error, slave=0x%x: %s\n";
const char* const WRITE_ERROR = "I2C write error, slave=0x%x: %s\n";

const char* const USAGE_HEAD = "\nUsage:\n\n\t%s [OPTIONS] <device> <cmd> <i2c_addr> <addr> [<data>]\n\n";
const char* const USAGE_BODY =
    "Options:\n"
    "\t-h           Print this help and exit.\n"
    "\t-a <width>   Register address width in bytes: 0, 1, 2 or 4 (default 1).\n"
    "\t-d <width>   Data width in bytes: 1, 2 or 4 (default 1).\n"
    "\t-x <length>  Data length in bytes, 0 to 64; the data is given and shown as a\n"
    "\t             string of hex digits, two per byte. Excludes \"-d\".\n"
    "\n"
    "Parameters:\n"
    "\t<device>     The device the slave sits behind.\n"
    "\t<cmd>        \"r\" to read, \"w\" to write.\n"
    "\t<i2c_addr>   I2C slave address.\n"
    "\t<addr>       Register address inside the slave (not sent with \"-a 0\").\n"
    "\t<data>       The data to write (write command only).\n"
    "\n"
    "All parameters are hexadecimal. The return code is zero only on success.\n";

constexpr int MAX_HEX_LENGTH = 64;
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

bool I2cCommandLine::parse(const std::vector<std::string>& args) {
    request_ = I2cRequest{};
    usage_ = true;
    if (args.empty()) return error_.fail("%s", TOO_FEW);

    std::vector<std::string> positional;
    bool width_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "-h") return error_.fail_text("");
        const char* value = i + 1 < args.size() ? args[i + 1].c_str() : nullptr;
        int32_t number = 0;
        if (arg == "-a") {
            if (!value) return error_.fail("%s", A_EXPECTED);
            if (!parse_i32(value, number)) return error_.fail("%s", A_SYNTAX);
            if (number != 0 && number != 1 && number != 2 && number != 4) return error_.fail(A_INVALID, number);
            request_.address_width = number;
        } else if (arg == "-d") {
            if (!value) return error_.fail("%s", D_EXPECTED);
            if (request_.hex_string) return error_.fail("%s", D_AFTER_X);
            if (!parse_i32(value, number)) return error_.fail("%s", WIDTH_SYNTAX);
            if (number != 1 && number != 2 && number != 4) return error_.fail(D_INVALID, number);
            request_.data_width = number;
            request_.length = number;
            width_given = true;
        } else if (arg == "-x") {
            if (!value) return error_.fail("%s", X_EXPECTED);
            if (width_given) return error_.fail("%s", X_AFTER_D);
            if (!parse_i32(value, number)) return error_.fail("%s", WIDTH_SYNTAX);
            if (number < 0 || number > MAX_HEX_LENGTH) {
                usage_ = false;
                return error_.fail(X_INVALID, number, MAX_HEX_LENGTH);
            }
            request_.hex_string = true;
            request_.length = number;
        } else {
            return error_.fail(INVALID_SWITCH, arg.c_str());
        }
        ++i;
    }
    return parse_positional(positional);
}

bool I2cCommandLine::parse_positional(const std::vector<std::string>& positional) {
    const size_t count = positional.size();
    if (count <= SLAVE) return error_.fail("%s", TOO_FEW);
    if (count > MAX_POSITIONAL) return error_.fail("%s", TOO_MANY_READ);
    const std::string& command = positional[COMMAND];
    if (command.empty() || (command[0] != 'r' && command[0] != 'w'))
        return error_.fail(INVALID_COMMAND, command.c_str());
    request_.device = positional[DEVICE];
    request_.write = command[0] == 'w';

    uint32_t slave = 0;
    if (parse_hex_u32(positional[SLAVE].c_str(), slave) != NumStatus::OK || slave > 0xFF)
        return error_.fail("%s", SLAVE_SYNTAX);
    request_.slave = static_cast<uint8_t>(slave);

    if (request_.write) {
        if (count < MAX_POSITIONAL) return error_.fail("%s", TOO_FEW_WRITE);
    } else {
        if (count < REGISTER + (request_.address_width != 0 ? 1 : 0)) return error_.fail("%s", TOO_FEW_READ);
        if (count > DATA) return error_.fail_text("");
    }
    if (count > REGISTER && parse_hex_u32(positional[REGISTER].c_str(), request_.reg) != NumStatus::OK)
        return error_.fail("%s", REGISTER_SYNTAX);
    return !request_.write || parse_write_data(positional[DATA]);
}

bool I2cCommandLine::parse_write_data(const std::string& text) {
    if (!request_.hex_string) {
        uint32_t value = 0;
        if (parse_hex_u32(text.c_str(), value) != NumStatus::OK) return error_.fail("%s", DATA_SYNTAX);
        for (int i = request_.data_width - 1; i >= 0; --i) request_.data.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return true;
    }
    // A faulty data string is explained by its message alone.
    usage_ = false;
    if (text.size() % 2 != 0) return error_.fail("%s", ODD_STRING);
    if (text.size() / 2 < static_cast<size_t>(request_.length))
        return error_.fail(SHORT_STRING, text.size() / 2, request_.length);
    for (int i = 0; i < request_.length; ++i) {
        const std::string pair = text.substr(2 * static_cast<size_t>(i), 2);
        uint32_t byte = 0;
        // Exactly two digits: the number parser alone would also take a sign or a blank.
        if (!isxdigit(static_cast<unsigned char>(pair[0])) || !isxdigit(static_cast<unsigned char>(pair[1])) ||
            parse_hex_u32(pair.c_str(), byte) != NumStatus::OK)
            return error_.fail(STRING_SYNTAX, pair.c_str());
        request_.data.push_back(static_cast<uint8_t>(byte));
    }
    return true;
}

std::string i2c_usage(const char* program) {
    return format_text(USAGE_HEAD, program) + USAGE_BODY;
}

int run_i2c(const I2cRequest& request) {
    ScopedDevice device(vopend(request.device.c_str(), type_code(request.address_width)));
    if (!device) {
        print_system_error("open", errno);
        return 1;
    }
    device.get()->slave_address = request.slave;

    errno = 0;
    if (request.write) {
        const int moved = vwrite64(device.get(), request.reg, request.data.data(), request.length);
        if (moved != request.length) {
            printf(WRITE_ERROR, request.slave, transfer_error_text(errno));
            return 1;
        }
        return 0;
    }
    uint8_t bytes[MAX_HEX_LENGTH] = {};
    const int moved = vread64(device.get(), request.reg, bytes, request.length);
    if (moved != request.length) {
        printf(READ_ERROR, request.slave, transfer_error_text(errno));
        return 1;
    }
    if (request.hex_string) {
        for (int i = 0; i < request.length; ++i) printf("%02x", bytes[i]);
        printf("\n");
        return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < request.length; ++i) value = value << 8 | bytes[i];
    printf("%0*x\n", 2 * request.length, value);
    return 0;
}

int i2c_main(int argc, char** argv) {
    I2cCommandLine command_line;
    if (!command_line.parse(std::vector<std::string>(argv + 1, argv + argc))) {
        printf("%s", command_line.err());
        if (command_line.usage_wanted()) printf("%s", i2c_usage(argv[0]).c_str());
        return 1;
    }
    return run_i2c(command_line.request());
}
