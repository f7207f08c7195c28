// Opening an image file for reading, refusing anything but a regular file
// without waiting on it.
#pragma once

#include <cstdio>

// The open file, or null with `error` set to an errno value, or to 0 when the
// name is not a regular file.
namespace fwburn {

FILE* open_regular_file(const char* name, int& error);

}  // namespace fwburn
