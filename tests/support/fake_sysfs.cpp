/*
 * Builds a throwaway sysfs tree from directories, small files and symlinks, and points the process
 * environment at it. The constructor saves both variables before it sets them, and the destructor
 * puts them back. For a PCI function, add_pci has to come first, since it makes the directory that
 * set_config and bind_driver write into.
 */
#include "tests/support/fake_sysfs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

void save_and_set(const char* name, const char* value, std::string& old, bool& had) {
    // The old value is copied before setenv runs, because setenv may invalidate the pointer that
    // getenv returned. had keeps an unset variable apart from one set to an empty string.
    const char* current = getenv(name);
    had = current != nullptr;
    if (current) old = current;
    setenv(name, value, 1);
}

void restore(const char* name, const std::string& old, bool had) {
    if (had) setenv(name, old.c_str(), 1);
    else unsetenv(name);
}

std::string hex(uint32_t value, int digits) {
    char text[16];
    snprintf(text, sizeof text, "0x%0*x\n", digits, value);
    return text;
}

}  // namespace

FakeSysfs::FakeSysfs() {
    fs::create_directories(dir_.file("bus/pci/devices"));
    fs::create_directories(dir_.file("class/i2c-dev"));
    save_and_set("VTCR_SYSFS_ROOT", dir_.path().c_str(), old_root_, had_root_);
    save_and_set("VTCR_DEVICES", "real", old_choice_, had_choice_);
}

FakeSysfs::~FakeSysfs() {
    restore("VTCR_SYSFS_ROOT", old_root_, had_root_);
    restore("VTCR_DEVICES", old_choice_, had_choice_);
}

std::string FakeSysfs::device_dir(const std::string& address) const {
    return dir_.file("bus/pci/devices/" + address);
}

void FakeSysfs::add_pci(const std::string& address, uint32_t device_id, uint32_t class_code, std::vector<uint8_t> bar) {
    const std::string dir = device_dir(address);
    fs::create_directories(dir);
    write_text(dir + "/device", hex(device_id, 4));
    write_text(dir + "/class", hex(class_code, 6));
    // Ids are little-endian here: vendor 0x1234 is stored as 34 12, and device 0x5A44 as 44 5A.
    // The command value 0x0006 turns on memory decoding and bus mastering.
    set_config(address, {0x34, 0x12, uint8_t(device_id), uint8_t(device_id >> 8), 0x06, 0x00});
    if (!bar.empty()) write_file(dir + "/resource0", bar);
}

void FakeSysfs::add_i2c_adapter(int bus) {
    fs::create_directories(dir_.file("class/i2c-dev/i2c-" + std::to_string(bus)));
}

void FakeSysfs::set_config(const std::string& address, const std::vector<uint8_t>& head) {
    write_file(device_dir(address) + "/config", head);
}

void FakeSysfs::bind_driver(const std::string& address, const std::string& driver) {
    const std::string target = dir_.file("bus/pci/drivers/" + driver);
    fs::create_directories(target);
    // Throws when the function has no directory yet or already has a driver link.
    fs::create_directory_symlink(target, device_dir(address) + "/driver");
}

void FakeSysfs::set_lockdown(const std::string& line) {
    fs::create_directories(dir_.file("kernel/security"));
    write_text(dir_.file("kernel/security/lockdown"), line + "\n");
}
