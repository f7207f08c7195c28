/*
 * Opening by path fails here with ERR_SOURCE_OPEN, whatever the path.
 */
#include "fwburn/image_source.h"

#include "fwburn/messages.h"

bool ImageSource::open(const char*) { return fail(ERR_SOURCE_OPEN); }
