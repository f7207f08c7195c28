// The remote burner's list splitting and error classification of a server's
// response text. A text whose braces do not pair up must be refused, never
// split into elements that only look read.
#include <cstdint>
#include <string>

#include "korva/answers.h"
#include "korva/korva_error.h"

namespace {

bool braces_pair(const std::string& text) {
    long depth = 0;
    for (char c : text) {
        if (c == '{') ++depth;
        if (c == '}' && --depth < 0) return false;
    }
    return depth == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const std::string& element : korva::Response::TclSplit(text))
            if (element.size() > text.size()) __builtin_trap();
        if (!braces_pair(text)) __builtin_trap();
    } catch (const korva::KorvaError&) {
    }
    try {
        if (korva::Response::isError(text)) korva::Response::errorText(text);
    } catch (const korva::KorvaError&) {
    }
    return 0;
}
