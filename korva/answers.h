// Texts inside an answer's braces. The remote burner splits answers at
// braces alone, with no escape; a Tcl peer reads the same braces but skips a
// brace behind a backslash. A text travels unchanged only where both read it
// as the one element it is, and no line break cuts its line.
#pragma once

#include <string>
#include <string_view>

// Whether "{" + text + "}" is one element to both readers.
bool fits_in_braces(std::string_view text);
// The text itself when it fits; otherwise with every brace, backslash and
// line break replaced by '?', so that a quote of what a client sent can
// never break the answer that quotes it.
std::string braceable(std::string_view text);
