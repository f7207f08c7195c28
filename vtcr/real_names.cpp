/*
 * Sorts a device name into one of the known forms and builds the listed names from their numbers.
 * The forms are tried in a fixed order: /dev/i2c-N and the PCI address are matched on the whole
 * text, and only then is /dev/vdt/ taken off for the other two. A caller must look at form first,
 * since a rejected name can leave some of the other fields partly filled.
 */
#include "vtcr/real_names.h"

#include <cctype>
#include <charconv>

namespace vtcr {

namespace {

constexpr std::string_view VDT_PREFIX = "/dev/vdt/";
constexpr std::string_view DEV_I2C_PREFIX = "/dev/i2c-";
constexpr std::string_view I2C_PREFIX = "i2c-";
constexpr std::string_view TYPE_PREFIX = "vt";
constexpr std::string_view PCI_CR = "_pci_cr";

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// "dddd:bb:dd.f" in hexadecimal, device below 0x20 and function below 8.
bool pci_address(std::string_view text, std::string& normalized) {
    static constexpr char SHAPE[] = "hhhh:hh:hh.h";
    if (text.size() != sizeof(SHAPE) - 1) return false;
    normalized.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (SHAPE[i] == 'h' ? !isxdigit(c) : c != static_cast<unsigned char>(SHAPE[i])) return false;
        normalized += static_cast<char>(tolower(c));
    }
    // The shape check has passed, so both pieces are hexadecimal digits and stoi cannot throw. In
    // "0000:03:1f.7", position 8 gives "1f" (31) and position 11 gives "7".
    const int device = std::stoi(normalized.substr(8, 2), nullptr, 16);
    const int function = std::stoi(normalized.substr(11, 1), nullptr, 16);
    return device < 0x20 && function < 8;
}

}  // namespace

bool decimal_number(std::string_view text, uint32_t& value) {
    if (text.empty() || !isdigit(static_cast<unsigned char>(text[0]))) return false;
    const auto [rest, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "3x" fails because parsing stops before the end, and "4294967296" because it overflows 32
    // bits. value may have been changed even when the result is false.
    return ec == std::errc() && rest == text.data() + text.size();
}

RealName parse_real_name(const std::string& name) {
    RealName r;
    std::string_view text = name;
    if (starts_with(text, DEV_I2C_PREFIX)) {
        if (decimal_number(text.substr(DEV_I2C_PREFIX.size()), r.i2c_bus)) {
            r.form = RealName::I2C_ADAPTER;
            r.always_real = true;
        }
        return r;
    }
    if (pci_address(text, r.pci_address)) {
        r.form = RealName::PCI_ADDRESS;
        r.always_real = true;
        return r;
    }
    if (starts_with(text, VDT_PREFIX)) text.remove_prefix(VDT_PREFIX.size());
    if (starts_with(text, I2C_PREFIX)) {
        if (decimal_number(text.substr(I2C_PREFIX.size()), r.i2c_bus)) r.form = RealName::I2C_ADAPTER;
        return r;
    }
    // In "vt25208_pci_cr12" cr is 7: the five characters from 2 are the type and those from 14 the
    // index. The "vt" in front keeps cr at 2 or more, so the subtraction cannot wrap.
    const size_t cr = text.find(PCI_CR);
    if (starts_with(text, TYPE_PREFIX) && cr != std::string_view::npos &&
        decimal_number(text.substr(TYPE_PREFIX.size(), cr - TYPE_PREFIX.size()), r.device_id) &&
        decimal_number(text.substr(cr + PCI_CR.size()), r.index))
        r.form = RealName::PCI_TYPE_INDEX;
    return r;
}

std::string pci_type_index_name(uint32_t device_id, uint32_t index) {
    return std::string(VDT_PREFIX) + "vt" + std::to_string(device_id) + std::string(PCI_CR) + std::to_string(index);
}

std::string i2c_adapter_name(uint32_t bus) {
    return std::string(VDT_PREFIX) + std::string(I2C_PREFIX) + std::to_string(bus);
}

}  // namespace vtcr
