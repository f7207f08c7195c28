/*
 * Provides the defaults of a data source: opening fails with an error text, while the range check
 * accepts any range.
 */
#include "fwburn/flash/image_source.h"

#include "fwburn/flash/flash_messages.h"

namespace fwburn {

bool ImageSource::open(const char*) { return fail(fwburn_flash_msg::ERR_SOURCE_OPEN); }

bool ImageSource::check_read(uint32_t, uint32_t) { return true; }

}  // namespace fwburn
