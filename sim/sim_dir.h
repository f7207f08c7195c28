// Where simulated devices live: one file "NAME.vtdev" per device in
// $VTCR_SIM_DIR, by default ${XDG_STATE_HOME:-$HOME/.local/state}/vtsim.
#pragma once

#include <string>
#include <vector>

namespace sim {

std::string sim_directory();
// A device name is letters, digits, '_', '-' and '.', not starting with '.', so
// that no name reaches outside the directory.
bool valid_device_name(const std::string& name);
std::string device_file(const std::string& name);
// The names of the device files in the directory, sorted.
std::vector<std::string> device_names();

}  // namespace sim
