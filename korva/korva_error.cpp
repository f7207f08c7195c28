/*
 * Formats the text first, so that va_end runs before the exception leaves with its own copy.
 */
#include "korva/korva_error.h"

#include <cstdarg>

namespace korva {

void korva_raise(const char* unit, int line, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat_text(fmt, args);
    va_end(args);
    throw KorvaError(std::move(text), unit, line);
}

}  // namespace korva
