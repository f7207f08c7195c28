// fwburn's list of what it serves: the adapters of the device catalogue whose
// flash it drives, and the flash parts its drivers know.
#pragma once

namespace fwburn {

// Prints the list as text, or as one JSON object on one line.
void print_supported_parts(bool json);

}  // namespace fwburn
