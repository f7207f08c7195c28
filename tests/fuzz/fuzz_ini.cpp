// The ".ini" configuration file reader on arbitrary text, assigning into the
// parameters of the example firmware source (one store per process: a value
// assigned by one input stays for the next, as values of a run's several
// configuration files do).
#include <cstdint>

#include "fwgen/params/conf_file_reader.h"
#include "tests/fuzz/fuzz_definitions.h"
#include "tests/fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ParamDb& db = example_definitions();
    ConfFileReader reader;
    reader.read(fuzz_file("board.ini", data, size), db);
    return 0;
}
