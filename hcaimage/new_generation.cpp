/*
 * Recognises new-generation devices through the device catalog and packs their failsafe setting.
 */
#include "hcaimage/new_generation.h"

#include "devaccess/device_catalog.h"

bool is_new_generation_device(uint32_t device_id) {
    return devaccess::is_kind(device_id, devaccess::DeviceKind::NEW_GENERATION);
}

uint32_t new_gen_failsafe_word(uint32_t enable, uint32_t zebra_size) {
    // Enable 1 with zebra size 2 gives 0xA, hence 0xF600000A.
    const uint32_t b = ((enable & 1) << 3) | (zebra_size & 7);
    return b | (((0u - b) & 0xFF) << 24);
}
