// The burner's usage and extended help, printed to standard output.
#pragma once

namespace fwburn {

void print_usage();
void print_extended_help();

}  // namespace fwburn
