#include "tools/korvasim/list_element.h"

bool fits_in_braces(std::string_view text) {
    int depth = 0;
    size_t backslashes = 0;  // the run just before the current character
    for (const char c : text) {
        if (c == '\n' || c == '\r') return false;
        if (c == '{' || c == '}') {
            // Behind an odd run of backslashes Tcl skips the brace and the burner counts it.
            if (backslashes % 2) return false;
            depth += c == '{' ? 1 : -1;
            if (depth < 0) return false;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    // An odd run at the end would take the closing brace away from Tcl.
    return depth == 0 && backslashes % 2 == 0;
}

std::string braceable(std::string_view text) {
    std::string out(text);
    if (fits_in_braces(text)) return out;
    for (char& c : out)
        if (c == '{' || c == '}' || c == '\\' || c == '\n' || c == '\r') c = '?';
    return out;
}
