/*
 * Turns device names into file paths and back. The directory is worked out from the environment on
 * each call, so a changed variable takes effect at once.
 */
#include "sim/sim_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace sim {

namespace {

constexpr char SUFFIX[] = ".vtdev";
// Leaves out the terminating NUL, giving 6.
constexpr size_t SUFFIX_LEN = sizeof(SUFFIX) - 1;

}  // namespace

std::string sim_directory() {
    const char* dir = getenv("VTCR_SIM_DIR");
    // A variable set to an empty string counts as unset.
    if (dir && *dir) return dir;
    const char* state = getenv("XDG_STATE_HOME");
    if (state && *state) return std::string(state) + "/vtsim";
    const char* home = getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/vtsim";
}

bool valid_device_name(const std::string& name) {
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

// Does not check the name; callers pass outside input through valid_device_name first.
std::string device_file(const std::string& name) { return sim_directory() + "/" + name + SUFFIX; }

std::vector<std::string> device_names() {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a directory that cannot be opened yields an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(sim_directory(), ec)) {
        const std::string file = entry.path().filename().string();
        // A file called just ".vtdev" has no name part and is skipped; "a0.vtdev" gives "a0".
        if (file.size() <= SUFFIX_LEN || file.compare(file.size() - SUFFIX_LEN, SUFFIX_LEN, SUFFIX) != 0) continue;
        const std::string name = file.substr(0, file.size() - SUFFIX_LEN);
        if (valid_device_name(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace sim
