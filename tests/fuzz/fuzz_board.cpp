// The board file reader (".brd"): Perl code that assigns parameters through the
// store's functions. Random bytes as Perl would fuzz the interpreter and run
// whatever code they spell, so the input is turned into calls of the functions
// a board file has, with fuzzed arguments as quoted literals, each call under
// its own trap so that one refusal does not end the input. One line is one
// call: its first byte picks the function, tabs separate its arguments.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fwgen/params/conf_file_reader.h"
#include "tests/fuzz/fuzz_definitions.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

// A Perl literal holding exactly the bytes: every byte that could mean
// something inside a double-quoted string (or end the program) as \xHH.
std::string quoted(std::string_view text) {
    static const char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (isalnum(b) || std::strchr(" _.,:-+/=", c)) {
            out += c;
        } else {
            out += "\\x";
            out += HEX[b >> 4];
            out += HEX[b & 15];
        }
    }
    return out + "\"";
}

const char* const FUNCTIONS[] = {"pset", "pget", "pexists", "pget_geos", "pcalculateGUID", "pmessage",
                                 "pfirstkey", "pnextkey", "fset", "fget", "padd", "pdelete"};
constexpr size_t FUNCTION_COUNT = sizeof(FUNCTIONS) / sizeof(FUNCTIONS[0]);

// One statement from one line of input.
std::string statement(std::string_view line) {
    if (line.empty()) return "";
    const auto pick = static_cast<unsigned char>(line[0]);
    line.remove_prefix(1);
    std::vector<std::string> args;
    for (size_t from = 0; !line.empty();) {
        const size_t tab = line.find('\t', from);
        args.push_back(quoted(line.substr(from, tab - from)));
        if (tab == std::string_view::npos) break;
        from = tab + 1;
    }
    // The tie class's way of reading and assigning, as board files written by the image creator do.
    if (pick >= 0xF0 && !args.empty()) {
        if (args.size() == 1) return "eval { my $v = $REF{" + args[0] + "}; };\n";
        return "eval { $REF{" + args[0] + "} = " + args[1] + "; };\n";
    }
    std::string call = std::string("eval { ") + FUNCTIONS[pick % FUNCTION_COUNT] + "(";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
    return call + "); };\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ParamDb& db = example_definitions();
    std::string code = "my %REF;\ntie %REF, 'FWGEN';\n";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (size_t from = 0; from <= input.size();) {
        const size_t nl = input.find('\n', from);
        code += statement(input.substr(from, nl - from));
        if (nl == std::string_view::npos) break;
        from = nl + 1;
    }
    ConfFileReader reader;
    reader.read(fuzz_file("board.brd", code), db);
    return 0;
}
