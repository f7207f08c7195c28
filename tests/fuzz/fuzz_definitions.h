// The run of the image creator's targets: default settings and no output.
// Then the parameter store of the example firmware source, read once per
// process, for the targets that need real parameters: the expression
// evaluator's symbols, the configuration files' names.
#pragma once

#include <cstdlib>
#include <cstdio>

#include "fwgen/source/multi_file.h"
#include "common/message_sink.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/run_settings.h"

inline const RunSettings& fuzz_settings() {
    static const RunSettings settings;
    return settings;
}

inline MessageSink& fuzz_output() {
    static MessageSink out([](const char*) {});
    return out;
}

inline ParamDb& example_definitions() {
    static MultiFile source(23108);
    static ParamDb db(fuzz_settings(), fuzz_output());
    static const bool read = [] {
        if (!source.read(FWSUITE_SOURCE_DIR "/examples/adapter_23108.fw")) {
            std::fprintf(stderr, "%s\n", source.err());
            return false;
        }
        if (!db.read_definitions(source, nullptr)) {
            std::fprintf(stderr, "%s\n", db.err());
            return false;
        }
        return true;
    }();
    if (!read) std::abort();
    return db;
}
