// The devices korvasim serves and the identity it gives each: GUIDs, port
// count, board serial number and vendor data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/last_error.h"

struct ServedDevice {
    std::string name;  // the simulated device's name
    uint32_t dev_id = 0;
    bool is_switch = false;
    uint64_t node_guid = 0, sys_guid = 0;
    std::vector<uint64_t> port_guids;  // as many as the device has ports
    bool node_given = false, sys_given = false;
    std::vector<uint64_t> given_ports;
    std::string bsn;
    std::string vsd;
    bool vsd_given = false;
};

// "NAME[,node=GUID][,port=GUID]...[,sys=GUID][,bsn=TEXT][,vsd=TEXT]".
bool parse_served_device(const std::string& text, ServedDevice& out, LastError& err);
// One description per line; empty lines and lines starting with '#' are skipped.
bool read_served_devices(const std::string& path, std::vector<ServedDevice>& out, LastError& err);
// Opens the device to learn its kind and ports and fills in from its firmware
// whatever identity was not given (GUIDs; the VSD of an adapter, the BSN of a switch).
bool complete_served_device(ServedDevice& device, LastError& err);
