/*
 * Formats each message completely before delivery, so a sink receives finished text in a single
 * call; an empty sink means standard output.
 */
#include "fwgen/params/fwgen_output.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

FwgenOutput::Sink FwgenOutput::redirect(Sink sink) { return std::exchange(sink_, std::move(sink)); }

void FwgenOutput::print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = vformat_text(fmt, args);
    va_end(args);
    if (sink_) sink_(text.c_str());
    else fputs(text.c_str(), stdout);
}
