// Text files that the embedded interpreter runs whole: board files and the
// replacement for the firmware's Perl code.
#pragma once

#include <string>

// Appends every line of the file to text, each followed by "\n" (a last line
// without a line end gets one). 0, or the errno value when the file cannot be
// opened or read: a directory opens, but yields no lines and is no file.
int read_text_lines(const std::string& path, std::string& text);
