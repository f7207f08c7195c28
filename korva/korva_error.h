// KorvaError: the one exception type of the remote burner and of the protocol
// it speaks. Every failing operation raises it; the front end catches it and
// shows only the message.
#pragma once

#include <exception>
#include <string>

#include "common/last_error.h"

namespace korva {

class KorvaError : public std::exception {
public:
    KorvaError(std::string message, std::string unit, int line)
        : message_(std::move(message)), unit_(std::move(unit)), line_(line) {}

    int kind() const { return 1; }
    const std::string& message() const { return message_; }
    // The source unit that raised it ("korvaconn", "rominterface", ...) and its line.
    const std::string& unit() const { return unit_; }
    int line() const { return line_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
    std::string unit_;
    int line_;
};

// Raises a KorvaError with a printf-style message. A text from outside is an
// argument, never the format.
[[noreturn]] void korva_raise(const char* unit, int line, const char* fmt, ...) FWSUITE_PRINTF(3, 4);

}  // namespace korva

// Each source file defines KORVA_UNIT as its unit name before using this.
#define KORVA_FAIL(...) ::korva::korva_raise(KORVA_UNIT, __LINE__, __VA_ARGS__)
