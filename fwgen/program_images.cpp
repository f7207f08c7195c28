/*
 * Refuses both kinds of image request: each method passes a message with the device id to fail and
 * returns null.
 */
#include "fwgen/program_images.h"

std::unique_ptr<RunImage> ProgramImages::switch_image(const ImageRequest& request) {
    fail("Switch images (device %u) are not built by this fwgen yet.", request.device_id);
    return nullptr;
}

std::unique_ptr<RunImage> ProgramImages::adapter_image(const ImageRequest& request) {
    fail("Adapter images (device %u) are not built by this fwgen yet.", request.device_id);
    return nullptr;
}
