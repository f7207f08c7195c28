// The i2c tool: reads or writes bytes of an I2C slave behind a device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/last_error.h"

struct I2cRequest {
    std::string device;
    bool write = false;
    int address_width = 1;     // register address bytes sent to the slave: 0, 1, 2 or 4
    int data_width = 1;        // bytes of the data word: 1, 2 or 4
    bool hex_string = false;   // -x: the data is given and shown as hex digits
    int length = 1;            // bytes moved: the data width, or the -x length
    uint8_t slave = 0;
    uint32_t reg = 0;
    std::vector<uint8_t> data;  // write: the bytes to send, in order
};

// The command line of i2c (program name excluded). On failure err() holds the
// message and usage_wanted() tells whether the usage text follows it.
class I2cCommandLine {
public:
    bool parse(const std::vector<std::string>& args);
    const I2cRequest& request() const { return request_; }
    bool usage_wanted() const { return usage_; }
    const char* err() const { return error_.err(); }

private:
    bool parse_positional(const std::vector<std::string>& positional);
    bool parse_write_data(const std::string& text);

    I2cRequest request_;
    bool usage_ = true;
    LastError error_;
};

// The usage text for the program path.
std::string i2c_usage(const char* program);

// Performs the transfer and prints its result; returns the exit status.
int run_i2c(const I2cRequest& request);

int i2c_main(int argc, char** argv);
