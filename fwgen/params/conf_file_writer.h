// The pieces of a written configuration file that do not depend on the store.
#pragma once

#include <string>

// The header text with "VERSION(...)" removed and "strftime(fmt)" replaced by
// the local time formatted with fmt.
std::string expand_header(const std::string& header);
