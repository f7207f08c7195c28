// query: what an image (file or flash) holds: its kind, versions, device id,
// GUIDs, VSD and PSID.
#pragma once

#include "fwburn/image_layout.h"

// Prints the record in query's layout on the log channel; port 2 is left out
// on single-port adapters.
void print_query(const ImageInfo& info, int port_count);
