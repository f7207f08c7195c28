// What a simulated adapter is, by its device id: which flash gateway it has and
// which flash part it carries when its creator names none. The simulator keeps
// this list of its own rather than the tools', so that a wrong id in a tool
// shows up as a refused device instead of agreeing with itself.
#pragma once

#include <cstdint>

namespace sim {

enum class AdapterKind {
    PARALLEL,        // 23108, 25208: one CFI chip behind the parallel flash gateway
    SPI,             // 24204, 25204: SPI chips behind the SPI gateway, when strapped for SPI
    NEW_GENERATION,  // 25408 and its family: SPI chips behind the SPI gateway, always
    OTHER,           // any other id: a register file with the id word
};

AdapterKind adapter_kind(uint32_t dev_id);
const char* adapter_kind_name(AdapterKind kind);

// Catalogue index of the part an adapter of this kind carries by default, -1 for none.
int default_chip(AdapterKind kind);

}  // namespace sim
