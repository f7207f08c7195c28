// The CR-space initialisation of one GEO id: parameter bit fields, merged into
// words and compressed into the lists that the firmware replays at start-up.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "common/last_error.h"

class MessageSink;
class Param;
struct RunSettings;

// One parameter's bits: element i holds bit i of the value.
struct BitField {
    std::vector<uint8_t> bits;
    const Param* param = nullptr;  // the owner, for messages
};

class CrInitBlocks : public LastError {
public:
    // Warns and traces by the run's settings, through its output; both
    // outlive the blocks.
    CrInitBlocks(const RunSettings& settings, MessageSink& out) : settings_(&settings), out_(&out) {}

    // Pairs (address, value): single words.
    std::vector<uint32_t> iwi;
    // Triples (address, count, value): count consecutive words of one value.
    std::vector<uint32_t> hbi;
    // Records (address, count, count values): consecutive words.
    std::vector<uint32_t> nbi;
    // Triples (address, value, mask): only the bits in mask are written.
    std::vector<uint32_t> rmw;
    // By bit address (CR-space byte address * 8 + bit offset).
    std::map<uint32_t, BitField> fields;

    // Records a field; a bit address already taken keeps its first owner and
    // the newcomer is dropped with a warning. Always true.
    bool add_field(const Param& param, uint32_t bit_address, uint32_t width, uint32_t value);
    // Merges the fields into words and the words into the four lists; with
    // rmw_all every word becomes a read-modify-write triple. Call once. Always true.
    bool build(bool rmw_all);

private:
    const RunSettings* settings_;
    MessageSink* out_;
};
