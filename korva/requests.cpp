/*
 * Builds the text of requests and reads their first word back, both from one table of operations.
 * request_name is the single source of the spelling: request_head puts its result before the
 * targets, and parse_request_name compares a word with its results, so the two directions can't
 * drift apart. address_text supplies what follows the head for operations that carry an address.
 */
#include "korva/requests.h"

#include "common/last_error.h"
#include "korva/answers.h"
#include "korva/wire_numbers.h"

namespace korva {

namespace {

// Indexed by Op, so the rows must stand in the order of that enum.
const OpInfo OPERATIONS[OP_COUNT] = {
    {"Write", true, true, AddressPart::DATA},
    {"Read", true, true, AddressPart::RANGE},
    {"EraseSector", true, true, AddressPart::AT},
    {"Start", true, true, AddressPart::NONE},
    {"Stop", true, true, AddressPart::NONE},
    {"BurnImage", true, true, AddressPart::NONE},
    {"BSNGet", false, false, AddressPart::NONE},
    {"GetVsd", false, true, AddressPart::NONE},
    {"GetAttr", true, true, AddressPart::NONE},
};

constexpr char MULTI[] = "Multi";

}  // namespace

const OpInfo& op_info(int op) { return OPERATIONS[op]; }

std::string request_name(int op, std::string_view kind) {
    const OpInfo& info = op_info(op);
    if (!info.multi) return std::string("cr") + info.name;
    return "vs" + std::string(info.kinded ? kind : std::string_view()) + info.name + MULTI;
}

bool parse_request_name(std::string_view word, int& op, std::string& kind) {
    // The whole word must match: "vsFlashRead" without "Multi" falls through to false, and op and
    // kind then stay untouched.
    for (int o = 0; o < OP_COUNT; ++o) {
        if (!op_info(o).kinded) {
            if (word != request_name(o, "")) continue;
            op = o;
            kind.clear();
            return true;
        }
        for (const char* k : {KIND_FLASH, KIND_I2C}) {
            if (word != request_name(o, k)) continue;
            op = o;
            kind = k;
            return true;
        }
    }
    return false;
}

std::string request_head(int op, std::string_view kind, const std::vector<uint64_t>& targets) {
    std::string request = request_name(op, kind);
    if (op_info(op).multi) request += " " + std::to_string(targets.size());
    request += " ";
    for (uint64_t g : targets) request += guid_text(g) + " ";
    return request;
}

std::string address_text(int op, uint32_t device, uint32_t size, uint32_t offset) {
    std::string text = word_text(device) + " ";
    // EraseSector carries no size. An operation whose part is NONE would still get all three
    // numbers, so callers must not ask for its address text.
    if (op_info(op).address != AddressPart::AT) text += std::to_string(size) + " ";
    return text + word_text(offset) + " ";
}

std::string record_element(const DeviceRecord& r) {
    // The order is that of RecordElement. The braces keep each free text one element of the Tcl
    // list even when it holds blanks.
    return element(format_text("device %s %u %s %s %s %zu {%s} %zu {%s}", r.name.c_str(), r.tcp_port,
                               guid_text(r.sys_guid).c_str(), guid_text(r.node_guid).c_str(),
                               guid_text(r.port_guid).c_str(), r.ports, r.text7.c_str(), r.port_number,
                               r.text9.c_str()));
}

}  // namespace korva
