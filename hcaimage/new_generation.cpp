#include "hcaimage/new_generation.h"

bool is_new_generation_device(uint32_t device_id) {
    switch (device_id) {
    case 25408:
    case 25418:
    case 25428:
    case 25448:
    case 25468:
    case 25488:
    case 26428:
    case 26448:
    case 26478:
        return true;
    default:
        return false;
    }
}

uint32_t new_gen_failsafe_word(uint32_t enable, uint32_t zebra_size) {
    const uint32_t b = ((enable & 1) << 3) | (zebra_size & 7);
    return b | (((0u - b) & 0xFF) << 24);
}
