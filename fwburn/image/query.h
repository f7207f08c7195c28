// query: what an image (file or flash) holds: its kind, versions, device id,
// GUIDs, VSD and PSID.
#pragma once

#include "fwburn/image/image_record.h"

// Prints the record in query's layout; port 2 is left out on single-port adapters.
namespace fwburn {

void print_query(const ImageInfo& info, int port_count, MessageSink& out = MessageSink::standard());

}  // namespace fwburn
