/*
 * Sorts a device id by exact match into a kind of flash wiring, then turns that kind into a
 * printable name or a default part.
 */
#include "sim/adapter_kind.h"

#include "sim/catalogue.h"

namespace sim {

AdapterKind adapter_kind(uint32_t dev_id) {
    switch (dev_id) {
    case 23108:
    case 25208: return AdapterKind::PARALLEL;
    case 24204:
    case 25204: return AdapterKind::SPI;
    case 25408:
    case 25418:
    case 25428:
    case 25448:
    case 25468:
    case 25488:
    case 26428:
    case 26448:
    case 26478: return AdapterKind::NEW_GENERATION;
    default: return AdapterKind::OTHER;
    }
}

const char* adapter_kind_name(AdapterKind kind) {
    switch (kind) {
    case AdapterKind::PARALLEL: return "parallel flash adapter";
    case AdapterKind::SPI: return "SPI flash adapter";
    case AdapterKind::NEW_GENERATION: return "new-generation adapter";
    default: return "adapter";
    }
}

// Parts are looked up by name, so renaming one in the catalogue makes this return -1, the same
// answer as for a kind that has no default part.
int default_chip(AdapterKind kind) {
    switch (kind) {
    case AdapterKind::PARALLEL: return find_chip("amd-4m");
    case AdapterKind::SPI: return find_chip("spi-2m");
    case AdapterKind::NEW_GENERATION: return find_chip("spi-4m");
    default: return -1;
    }
}

}  // namespace sim
