/*
 * Answers questions about PCI functions, drivers, lockdown and I2C adapters by reading files,
 * links and directories below sysfs_root. A missing file or directory turns into an empty result
 * or false, so callers see no device where the tree has none. Both lists are sorted here, because
 * directory iteration promises no order and the device indices are counted from it.
 */
#include "vtcr/sysfs.h"

#include "vtcr/real_names.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vtcr {

namespace fs = std::filesystem;

namespace {

bool read_first_line(const std::string& path, std::string& line) {
    std::ifstream in(path);
    return in && std::getline(in, line);
}

}  // namespace

// An empty variable counts as unset. It is read on each call, so a change takes effect at once.
std::string sysfs_root() {
    const char* root = getenv("VTCR_SYSFS_ROOT");
    return root && *root ? root : "/sys";
}

std::string pci_device_dir(const std::string& address) {
    return sysfs_root() + "/bus/pci/devices/" + address;
}

bool read_hex_attribute(const std::string& path, uint32_t& value) {
    std::string line;
    if (!read_first_line(path, line) || line.compare(0, 2, "0x") != 0) return false;
    const char* end = line.data() + line.size();
    const auto [rest, ec] = std::from_chars(line.data() + 2, end, value, 16);
    // from_chars takes no "0x", so parsing starts after it and must reach the end of the line:
    // "0x5a44" gives 23108, and "0x" alone fails.
    return ec == std::errc() && rest == end && rest != line.data() + 2;
}

std::vector<PciFunction> pci_functions() {
    std::vector<PciFunction> functions;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(sysfs_root() + "/bus/pci/devices", ec)) {
        PciFunction f;
        f.address = entry.path().filename().string();
        const std::string dir = entry.path().string();
        if (read_hex_attribute(dir + "/device", f.device_id) && read_hex_attribute(dir + "/class", f.class_code))
            functions.push_back(f);
    }
    // Text order equals numeric order as long as the address fields have equal widths.
    std::sort(functions.begin(), functions.end(),
              [](const PciFunction& a, const PciFunction& b) { return a.address < b.address; });
    return functions;
}

std::string bound_driver(const std::string& device_dir) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(device_dir + "/driver", ec);
    // The link points at the driver's directory, whose last component is its name.
    return ec ? std::string() : target.filename().string();
}

std::string lockdown_mode() {
    // "none [integrity] confidentiality": the mode in force is in brackets.
    std::string line;
    if (!read_first_line(sysfs_root() + "/kernel/security/lockdown", line)) return "";
    const size_t open = line.find('[');
    const size_t close = line.find(']', open);
    // In the sample line the brackets are at 5 and 15, so 9 characters from 6 give "integrity".
    return open == std::string::npos || close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

std::vector<uint32_t> i2c_dev_adapters() {
    std::vector<uint32_t> numbers;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(sysfs_root() + "/class/i2c-dev", ec)) {
        const std::string name = entry.path().filename().string();
        uint32_t n = 0;
        if (name.compare(0, 4, "i2c-") == 0 && decimal_number(std::string_view(name).substr(4), n)) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace vtcr
