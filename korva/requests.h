// The requests of the protocol. A device operation names its targets by GUID:
// "vs" + interface kind + operation + "Multi", the number of targets, their
// GUIDs, then what the operation carries. The serial number request names one
// target ("crBSNGet" GUID); the VSD request has no kind ("vsGetVsdMulti").
// Three requests name no target: "vsMultiMaxGet" (how many targets a request
// may name), "IfcVersion" and "NsGetDeviceByType device" (the device table).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// Numbered as the remote burner numbers them.
enum Op : int { OP_WRITE, OP_READ, OP_ERASE_SECTOR, OP_START, OP_STOP, OP_BURN_IMAGE, OP_BSN_GET, OP_GET_VSD,
                OP_GET_ATTR, OP_COUNT };

// What a request carries after its GUIDs.
enum class AddressPart {
    NONE,
    AT,     // device address, offset
    RANGE,  // device address, byte count, offset
    DATA,   // the same and then the bytes, in big-endian words
};

struct OpInfo {
    const char* name;
    bool kinded;  // named with an interface kind
    bool multi;   // names any number of targets, counted
    AddressPart address;
};

// An operation's facts; op must lie below OP_COUNT.
const OpInfo& op_info(int op);

// The interface kinds named in requests.
inline constexpr char KIND_FLASH[] = "Flash";
inline constexpr char KIND_I2C[] = "I2c";

inline constexpr char MULTI_MAX_GET[] = "vsMultiMaxGet";
inline constexpr char IFC_VERSION[] = "IfcVersion";
inline constexpr char GET_DEVICE_BY_TYPE[] = "NsGetDeviceByType";
inline constexpr char DEVICE_TYPE[] = "device";
// The attributes a GetAttr request asks for.
inline constexpr char ATTR_SECTOR_SIZE[] = "sector_size";
inline constexpr char ATTR_SIZE[] = "size";

// The word that begins an operation's request: "vsFlashReadMulti",
// "vsGetVsdMulti", "crBSNGet".
std::string request_name(int op, std::string_view kind);
// The operation and kind that a request's first word names; false for a word
// that no request begins with.
bool parse_request_name(std::string_view word, int& op, std::string& kind);
// The request up to and including its targets' GUIDs, each followed by a
// blank: a device operation's name, then for a counted one "Multi" and the
// count, then the GUIDs.
std::string request_head(int op, std::string_view kind, const std::vector<uint64_t>& targets);
// The address part: "0x" device address, the byte count unless the part is
// AT, "0x" offset; each followed by a blank.
std::string address_text(int op, uint32_t device, uint32_t size, uint32_t offset);

// The elements of a device record in the device table: one record per port
// of a device, its GUIDs in hexadecimal, its counts in decimal.
enum RecordElement : size_t {
    RECORD_KIND,      // "device"
    RECORD_NAME,
    RECORD_TCP_PORT,
    RECORD_SYS_GUID,
    RECORD_NODE_GUID,
    RECORD_PORT_GUID,
    RECORD_PORTS,     // the device's number of ports
    RECORD_TEXT7,     // a text kept with the device: the part name first
    RECORD_PORT_NUMBER,
    RECORD_TEXT9,
};

struct DeviceRecord {
    std::string name;
    unsigned tcp_port = 0;
    uint64_t sys_guid = 0, node_guid = 0, port_guid = 0;
    size_t ports = 0;
    std::string text7;
    size_t port_number = 0;
    std::string text9;
};

// The record as one element of the device table.
std::string record_element(const DeviceRecord& record);

}  // namespace korva
