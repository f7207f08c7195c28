#include "fwgen/params/run_settings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
OutputSink output_sink = nullptr;
}

RunSettings& run_settings() {
    static RunSettings s;
    return s;
}

bool env_switch(const char* name) { return getenv(name) != nullptr; }

void read_debug_switches() {
    RunSettings& s = run_settings();
    s.par_debug = env_switch("FWGEN_PAR_DEBUG");
    s.cr_debug = env_switch("FWGEN_CR_DEBUG");
    s.crblocks_debug = env_switch("FWGEN_CRBLOCKS_DEBUG");
}

OutputSink set_output_sink(OutputSink sink) {
    const OutputSink old = output_sink;
    output_sink = sink;
    return old;
}

void fwgen_printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = vformat_text(fmt, args);
    va_end(args);
    if (output_sink) output_sink(text.c_str());
    else fputs(text.c_str(), stdout);
}
