/*
 * Reads and writes a PCI device's registers through its mapped BAR 0, and turns failures into
 * sentences that say what to do. open_pci maps the BAR, checks its size and hands the mapping to a
 * PciBackend, which unmaps it when destroyed. Each word access checks its offset first and then
 * makes one 32-bit access, with value_of or bus_bytes_of arranging the bytes. When opening fails,
 * explain_open or explain_map_failure looks for the cause, in sysfs and in the kernel's lockdown
 * mode.
 */
#include "vtcr/pci_backend.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/be_words.h"
#include "devaccess/vtcr.h"
#include "vtcr/failure_text.h"
#include "vtcr/platform/bar_map.h"
#include "vtcr/sysfs.h"

namespace vtcr {

namespace {

constexpr uint32_t ALL_ONES = 0xFFFFFFFF;
constexpr uint16_t PCI_COMMAND_MEMORY = 0x2;

// The one place where a word's bytes meet its value. A 32-bit load from the BAR
// gives the word's four bytes in the order the bus carried them. CR-space
// words travel big-endian (their most significant byte first), so on every host
// the value is the big-endian reading of those bytes; any other PCI device
// orders its registers as the bus does, little-endian.
uint32_t value_of(uint32_t bus_bytes, bool big_endian) {
    // Bus bytes 12 34 56 78 give 0x12345678 when big-endian and 0x78563412 otherwise. Going byte
    // by byte makes the second result independent of the host's own order.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&bus_bytes);
    return big_endian ? be32_to_host(bus_bytes)
                      : uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// The inverse of value_of: 0x12345678 is laid out in memory as 12 34 56 78 when big-endian and as
// 78 56 34 12 otherwise. The two must change together, or a value written would read back
// different.
uint32_t bus_bytes_of(uint32_t value, bool big_endian) {
    if (big_endian) return host_to_be32(value);
    uint32_t bytes;
    uint8_t* b = reinterpret_cast<uint8_t*>(&bytes);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(value >> (8 * i));
    return bytes;
}

// Owns the mapping in bar_ and unmaps it in the destructor, so a mapping may belong to one
// PciBackend only.
class PciBackend : public Backend {
public:
    // Every kind except VTCR_KIND_PCI_BAR is taken to have big-endian registers.
    PciBackend(const PciTarget& target, const BarMap& bar)
        : target_(target), bar_(bar), big_endian_(target.kind != VTCR_KIND_PCI_BAR) {}
    ~PciBackend() override { unmap_bar(bar_); }

    int kind() const override { return target_.kind; }

    // The unnamed first parameter, the slave address of the interface, is ignored here. value is
    // set even when the presence check then returns an error.
    int read4(uint8_t, uint32_t offset, uint32_t& value) override {
        if (const int err = check_offset(offset)) return err;
        // volatile makes each call a real load from the device, which the compiler may neither
        // drop nor merge with another.
        const uint32_t bytes = *reinterpret_cast<volatile const uint32_t*>(bar_.base + offset);
        value = value_of(bytes, big_endian_);
        // All ones is also what a bus answers for a device that is not there.
        return bytes == ALL_ONES ? check_presence() : 0;
    }

    // 0 means that the store was made, not that the device took it: unlike read4, nothing here
    // checks for presence.
    int write4(uint8_t, uint32_t offset, uint32_t value) override {
        if (const int err = check_offset(offset)) return err;
        *reinterpret_cast<volatile uint32_t*>(bar_.base + offset) = bus_bytes_of(value, big_endian_);
        return 0;
    }

    int read_bytes(uint8_t, uint32_t, uint8_t*, int) override { return words_only(); }
    int write_bytes(uint8_t, uint32_t, const uint8_t*, int) override { return words_only(); }

private:
    int check_offset(uint32_t offset) const {
        if (offset % 4 != 0)
            return fail_with(EINVAL, "offset 0x%x is not a multiple of 4: the registers of %s are 32-bit words",
                             offset, target_.label.c_str());
        // The sum is made in 64 bits because 0xFFFFFFFC + 4 would wrap to 0 in 32 bits and pass.
        // With a BAR of 0x100000 bytes the last valid offset is 0xFFFFC.
        if (uint64_t(offset) + 4 > bar_.size)
            return fail_with(EINVAL, "offset 0x%x is beyond the registers of %s: its BAR 0 has 0x%llx bytes", offset,
                             target_.label.c_str(), static_cast<unsigned long long>(bar_.size));
        return 0;
    }

    // A function that has gone reads all ones in its configuration space too;
    // one that is there but does not decode memory reads all ones in its BAR.
    int check_presence() const {
        const std::string dir = pci_device_dir(target_.address);
        std::ifstream config(dir + "/config", std::ios::binary);
        // The first six bytes of configuration space: vendor ID, device ID and command register,
        // two bytes each. No device has the vendor ID 0xFFFF, and a config file that cannot be
        // read counts as a device that has gone.
        uint8_t head[6] = {};
        if (!config.read(reinterpret_cast<char*>(head), sizeof head) || (head[0] == 0xFF && head[1] == 0xFF))
            return fail_with(ENODEV,
                             "%s no longer answers: its registers and its PCI configuration read as all ones "
                             "(unplugged, or reset and not back); rescan the bus (echo 1 > /sys/bus/pci/rescan) "
                             "or reboot, then open it again",
                             target_.label.c_str());
        // The command register is little-endian, so its memory bit is in the lower byte, head[4].
        if ((head[4] & PCI_COMMAND_MEMORY) == 0)
            return fail_with(EIO,
                             "%s does not decode its memory space, so its registers read as all ones: enable it "
                             "(echo 1 > %s/enable) or load its driver",
                             target_.label.c_str(), dir.c_str());
        // The device is there and decodes memory, so all ones is accepted as the register's real
        // content.
        return 0;
    }

    int words_only() const {
        return fail_with(EOPNOTSUPP, "%s moves 32-bit words only: byte transfers need an I2C adapter (/dev/i2c-N)",
                         target_.label.c_str());
    }

    PciTarget target_;
    BarMap bar_;
    bool big_endian_;
};

int explain_open(const PciTarget& t, const std::string& dir, const std::string& resource, int err) {
    std::error_code ec;
    // ENOENT has two causes: the device's directory is missing, or it is there without a resource0
    // file. Passing ec makes exists() return false on an error instead of throwing.
    if (err == ENOENT && !std::filesystem::exists(dir, ec))
        return fail_with(ENOENT, "no PCI device %s: lspci -D lists the addresses there are", t.label.c_str());
    if (err == ENOENT) return fail_with(ENODEV, "%s has no memory BAR 0 (%s is missing)", t.label.c_str(), resource.c_str());
    if (err == EACCES || err == EPERM)
        return fail_with(EACCES, "no permission to open %s: register access needs root; run the tool as root", resource.c_str());
    if (err == ENOSYS) return fail_with(ENOSYS, "%s: real hardware is reached on Linux only", t.label.c_str());
    return fail_with(err, "cannot open %s: %s", resource.c_str(), strerror(err));
}

}  // namespace

int explain_map_failure(const PciTarget& t, int err) {
    const std::string dir = pci_device_dir(t.address);
    // EPERM is settled first, since under lockdown even root is refused and advice to become root
    // would not help.
    if (err == EPERM) {
        const std::string mode = lockdown_mode();
        if (!mode.empty() && mode != "none")
            return fail_with(EPERM,
                             "the kernel is locked down (%s) and refuses user access to PCI BARs, so %s cannot be "
                             "reached: boot without lockdown (lockdown=none, or with Secure Boot off)",
                             mode.c_str(), t.label.c_str());
        return fail_with(EPERM, "the kernel refuses to map BAR 0 of %s: register access needs root (CAP_SYS_RAWIO)",
                         t.label.c_str());
    }
    const std::string driver = bound_driver(dir);
    // EINVAL is blamed on a driver only when one is bound, and is then reported as EBUSY; without
    // a driver it falls through to the general message.
    if (err == EINVAL && !driver.empty())
        return fail_with(EBUSY,
                         "%s is held by the kernel driver %s, which keeps its BAR to itself: unbind it first "
                         "(echo %s > /sys/bus/pci/drivers/%s/unbind)",
                         t.label.c_str(), driver.c_str(), t.address.c_str(), driver.c_str());
    return fail_with(err, "cannot map BAR 0 of %s: %s", t.label.c_str(), strerror(err));
}

std::unique_ptr<Backend> open_pci(const PciTarget& target, int& err) {
    const std::string dir = pci_device_dir(target.address);
    const std::string resource = dir + "/resource0";
    BarMap bar;
    MapStep step = MapStep::OPEN;
    // step tells which stage failed, and so which explanation fits the errno value.
    if (const int e = map_bar(resource, bar, step)) {
        if (step == MapStep::OPEN) err = explain_open(target, dir, resource, e);
        else if (step == MapStep::SIZE)
            err = fail_with(ENODEV, "BAR 0 of %s has no address space assigned: see the kernel log (dmesg) for why",
                            target.label.c_str());
        else err = explain_map_failure(target, e);
        return nullptr;
    }
    // A cr_space of 0 accepts a BAR of any size.
    if (bar.size < target.cr_space) {
        err = fail_with(EMEDIUMTYPE,
                        "BAR 0 of %s has 0x%llx bytes, too few for the 0x%x bytes of a VT%u's CR-space: the board "
                        "does not show its CR-space there (check its firmware and its mode)",
                        target.label.c_str(), static_cast<unsigned long long>(bar.size), target.cr_space,
                        target.device_id);
        // No PciBackend owns the mapping yet, so it has to be released here.
        unmap_bar(bar);
        return nullptr;
    }
    return std::make_unique<PciBackend>(target, bar);
}

}  // namespace vtcr
