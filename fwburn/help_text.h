// The burner's usage and extended help, printed to standard output.
#pragma once

void print_usage();
void print_extended_help();
