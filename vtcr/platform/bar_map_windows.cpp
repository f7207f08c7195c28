#ifdef _WIN32
#include <cerrno>

#include "vtcr/platform/bar_map.h"

namespace vtcr {

// Windows has no sysfs to map a BAR from: its tools reach simulated devices only.
int map_bar(const std::string&, BarMap&, MapStep& failed) {
    failed = MapStep::OPEN;
    return ENOSYS;
}

void unmap_bar(BarMap& bar) { bar = BarMap{}; }

}  // namespace vtcr
#endif
