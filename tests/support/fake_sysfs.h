// A sysfs tree of our own for the real backends: PCI functions whose BAR 0 is a
// regular file, so that the real mapping code runs on it, and i2c-dev adapters.
// It points VTCR_SYSFS_ROOT at itself and chooses real devices while it lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/sim_dir.h"

class FakeSysfs {
public:
    FakeSysfs();
    ~FakeSysfs();
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    // A PCI function with its ids and a BAR 0 of bar_bytes bytes (no resource0
    // when bar is empty); the configuration space answers with memory decoding on.
    void add_pci(const std::string& address, uint32_t device_id, uint32_t class_code, std::vector<uint8_t> bar);
    void add_i2c_adapter(int bus);

    std::string device_dir(const std::string& address) const;
    std::string resource(const std::string& address) const { return device_dir(address) + "/resource0"; }
    // Rewrites the first bytes of a function's configuration space.
    void set_config(const std::string& address, const std::vector<uint8_t>& head);
    void bind_driver(const std::string& address, const std::string& driver);
    void set_lockdown(const std::string& line);
    const std::string& root() const { return dir_.path(); }

private:
    TempDir dir_;
    std::string old_root_, old_choice_;
    bool had_root_ = false, had_choice_ = false;
};
