// The definitions reader on arbitrary text as the body of a firmware source's
// "FWParameters" section. The Perl code of PERL elements is replaced by a fixed
// program (the image creator's own replacement switch): the reader is fuzzed,
// not the interpreter, and fuzzed bytes never run as code.
#include <cstdint>
#include <string>

#include "fwgen/source/multi_file.h"
#include "tests/fuzz/fuzz_definitions.h"
#include "tests/fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string perl = fuzz_file("replacement.pl", "1;\n");
    std::string text = "<!-- VT23108 Firmware image\n<section name=\"FWParameters\">\n";
    text.append(reinterpret_cast<const char*>(data), size);
    text += "\n</section>\n";
    MultiFile source(23108);
    if (!source.read(fuzz_file("definitions.fw", text))) return 0;
    ParamDb db(fuzz_settings(), fuzz_output());
    db.read_definitions(source, perl.c_str());
    return 0;
}
