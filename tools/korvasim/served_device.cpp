/*
 * Turns a device description into the full identity a device is served with. Parsing records only
 * what the text gives and marks it as given; completion then opens the device, learns its kind and
 * port count and fills the gaps from its firmware. Completion relies on those marks, so it has to
 * come after parsing. A function that fails leaves its message in err and may leave its output
 * partly filled.
 */
#include "tools/korvasim/served_device.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/numbers.h"
#include "tools/korvasim/device_access.h"
#include "tools/korvasim/korvasim_messages.h"

// Walks from comma to comma, with "at" on the comma before the next part. The search for '=' does
// not stop at a comma, so in "a,foo,node=1" the key is "foo,node", which is refused as unknown. A
// repeated node=, sys= or bsn= replaces the earlier one.
bool parse_served_device(const std::string& text, ServedDevice& out, LastError& err) {
    out = ServedDevice();
    size_t at = text.find(',');
    out.name = text.substr(0, at);
    if (out.name.empty()) return err.fail(korvasim_msg::ERR_BAD_DEVICE, text.c_str());
    while (at != std::string::npos) {
        const size_t from = at + 1;
        const size_t eq = text.find('=', from);
        if (eq == std::string::npos) return err.fail(korvasim_msg::ERR_BAD_DEVICE, text.c_str());
        const std::string key = text.substr(from, eq - from);
        if (key == "vsd") {
            out.vsd = text.substr(eq + 1);
            out.vsd_given = true;
            break;
        }
        at = text.find(',', eq);
        const std::string value = text.substr(eq + 1, at == std::string::npos ? std::string::npos : at - eq - 1);
        if (key == "bsn") {
            out.bsn = value;
            continue;
        }
        // The key is checked before the value, so "a,colour=red" is reported as a bad description
        // and not as a bad GUID.
        if (key != "node" && key != "sys" && key != "port") return err.fail(korvasim_msg::ERR_BAD_DEVICE, text.c_str());
        uint64_t guid = 0;
        if (parse_hex_u64(value.c_str(), guid) != NumStatus::OK || value.empty())
            return err.fail(korvasim_msg::ERR_BAD_GUID, text.c_str());
        if (key == "node") {
            out.node_guid = guid;
            out.node_given = true;
        } else if (key == "sys") {
            out.sys_guid = guid;
            out.sys_given = true;
        } else if (key == "port" && out.given_ports.size() < 2) {
            out.given_ports.push_back(guid);
        } else {
            // Reached by a third port=.
            return err.fail(korvasim_msg::ERR_BAD_DEVICE, text.c_str());
        }
    }
    return true;
}

bool read_served_devices(const std::string& path, std::vector<ServedDevice>& out, LastError& err) {
    std::ifstream in(path);
    if (!in) return err.fail(korvasim_msg::ERR_DEVICES_FILE, path.c_str(), strerror(errno));
    std::string line;
    while (std::getline(in, line)) {
        // Trimming '\r' as well lets files with CRLF line ends be read.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        const size_t last = line.find_last_not_of(" \t\r");
        ServedDevice d;
        // The first bad line ends the reading; devices from the lines before it stay in the list.
        if (!parse_served_device(line.substr(first, last - first + 1), d, err)) return false;
        out.push_back(d);
    }
    return true;
}

bool complete_served_device(ServedDevice& d, LastError& err) {
    DeviceIdentity found;
    if (!identify_device(d.name, found, err)) return false;
    d.dev_id = found.dev_id;
    d.is_switch = found.is_switch;
    // The VSD and serial number are wanted from the firmware too, but only missing GUIDs make
    // unreadable firmware an error. That is why its failure goes to fw_err and not to err.
    const bool need_firmware = !d.node_given || !d.sys_given || d.given_ports.size() < size_t(found.ports) ||
                               !d.vsd_given || d.bsn.empty();
    FirmwareIdentity fw;
    LastError fw_err;
    std::string fw_bsn;
    const bool have_fw = need_firmware && (d.is_switch ? read_switch_identity(d.name, fw, fw_bsn, fw_err)
                                                       : read_firmware_identity(d.name, fw, fw_err));
    if (d.bsn.empty()) d.bsn = fw_bsn;
    // A switch's one port carries its node GUID.
    if (d.is_switch && d.node_given && d.given_ports.empty()) d.given_ports.push_back(d.node_guid);
    // Counted again because the switch's port may just have been filled in:
    // "sw0,node=0x10,sys=0x13" needs no firmware to be served.
    const bool need_guids = !d.node_given || !d.sys_given || d.given_ports.size() < size_t(found.ports);
    if (need_guids && !have_fw) {
        // Say which are missing and how to give them, so that the next try serves.
        std::string missing, give = d.name;
        // Adds one item to both texts, so that the list and the suggested description stay in
        // step.
        const auto lack = [&](const char* what, const char* as) {
            missing += (missing.empty() ? "" : ", ") + std::string(what);
            give += as;
        };
        if (!d.node_given) lack("node GUID", ",node=GUID");
        // A switch's port takes its node GUID.
        for (size_t i = d.given_ports.size(); !d.is_switch && i < size_t(found.ports); ++i)
            lack("port GUID", ",port=GUID");
        if (!d.sys_given) lack("system image GUID", ",sys=GUID");
        return err.fail(korvasim_msg::ERR_DEVICE_GUIDS, d.name.c_str(), missing.c_str(), fw_err.err(), give.c_str());
    }
    // The firmware's GUIDs are in the order node, port 1, port 2, system image.
    d.node_guid = d.node_given ? d.node_guid : fw.guids[0];
    d.sys_guid = d.sys_given ? d.sys_guid : fw.guids[3];
    d.port_guids = d.given_ports;
    // Given ports count from the first: with one given on a two-port adapter, i starts at 1 and
    // port 2 takes guids[2].
    for (size_t i = d.port_guids.size(); i < size_t(found.ports); ++i) d.port_guids.push_back(fw.guids[1 + i]);
    // The flag decides, not the text, so an empty "vsd=" keeps the VSD empty.
    if (!d.vsd_given && have_fw) d.vsd = fw.vsd;
    return true;
}
