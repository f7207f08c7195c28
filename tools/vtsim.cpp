/*
 * Carries out the commands that create, list, inspect, alter and remove simulated devices, each
 * kept in a file under the simulation directory. vtsim_main picks a command by the first argument
 * and hands it the whole argument list, so the command word is args[0] and, where a device is
 * named, its name is args[1]. Creation goes from Options through ConfigBuilder to a DeviceConfig,
 * which Device::create turns into a device file. The commands that work on an existing device's
 * contents or faults go through open_device, which checks the name before building a path from it.
 * Commands share no state in memory; what one leaves for the next is in the device file.
 */
#include "tools/vtsim.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/last_error.h"
#include "common/numbers.h"
#include "sim/adapter_kind.h"
#include "sim/catalogue.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "tools/vtsim_messages.h"

namespace {

using sim::DeviceConfig;

// ConfigBuilder gives this address to each new device, and eeproms() keeps it free when the chip
// itself is on the I2C bus.
constexpr uint32_t DEFAULT_CHIP_I2C = 0x6C;

// Returns 1 so that a command can report and leave in one statement. The text goes through "%s",
// so a percent sign in a file or device name is printed and not read as a format.
int error_text(const std::string& text) {
    fprintf(stderr, "%s%s\n", vtsim_msg::ERROR_PREFIX, text.c_str());
    return 1;
}

int error(const char* fmt, ...) FWSUITE_PRINTF(1, 2);
// Formats into a string first and then shares the prefix and exit status of error_text. Use
// error_text directly for text that is already complete.
int error(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = vformat_text(fmt, args);
    va_end(args);
    return error_text(text);
}

// Counts, addresses and values of a device: a sign or a value beyond 32 bits is
// a typing error here, not something to wrap or saturate.
bool parse_number(const std::string& text, uint32_t& out) {
    uint64_t value = 0;
    // Signs are looked for anywhere in the text, before parse_u64 sees it. The wider 64-bit value
    // lets the range test catch what the cast would cut off. On failure out keeps its old value,
    // which lets callers preset a default.
    if (text.empty() || text.find_first_of("+-") != std::string::npos || !parse_u64(text.c_str(), value) ||
        value > 0xFFFFFFFFu)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// A size with an optional K suffix ("32K" = 32768).
bool parse_size(std::string text, uint32_t& out) {
    // The suffix is removed before the digits are parsed, so a lone "K" leaves an empty text,
    // which parse_number refuses.
    uint32_t scale = 1;
    if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) {
        scale = 1024;
        text.pop_back();
    }
    // Dividing the limit avoids an overflow in the test itself. With K the largest number is
    // 4194303; "4194304K" would be exactly 2^32 and is refused.
    if (!parse_number(text, out) || out > 0xFFFFFFFFu / scale) return false;
    out *= scale;
    return true;
}

// Keeps empty parts: "a,,b" gives three parts and an empty text gives one empty part. Callers
// therefore see a stray separator as a malformed item and not as nothing.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        // When no separator is left, at is npos and the length is larger than the rest of the
        // text; substr then stops at the end.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Options after the positional arguments: "--name value" pairs.
class Options : public LastError {
public:
    // Walks the arguments in steps of two from index from. A name must be in known and may appear
    // once; the argument after it is taken as its value whatever it looks like, even if it starts
    // with "--". Values are checked later by whoever reads them.
    bool parse(const std::vector<std::string>& args, size_t from, const std::vector<std::string>& known) {
        for (size_t i = from; i < args.size(); i += 2) {
            const std::string& name = args[i];
            bool ok = false;
            for (const std::string& k : known) ok = ok || name == k;
            if (!ok) return fail(vtsim_msg::ERR_UNKNOWN_OPTION, name.c_str());
            if (i + 1 >= args.size()) return fail(vtsim_msg::ERR_OPTION_NEEDS_VALUE, name.c_str());
            for (auto& [n, v] : values_)
                if (n == name) return fail(vtsim_msg::ERR_OPTION_TWICE, name.c_str());
            values_.emplace_back(name, args[i + 1]);
        }
        return true;
    }
    // Returns nullptr for an option that was not given, which differs from one given with an empty
    // value. The pointer leads into values_, so it must not be kept across another parse.
    const std::string* get(const std::string& name) const {
        for (const auto& [n, v] : values_)
            if (n == name) return &v;
        return nullptr;
    }

private:
    std::vector<std::pair<std::string, std::string>> values_;
};

// Decides the device class in ConfigBuilder::build: any other nonzero id becomes an adapter.
bool is_switch(uint32_t id) { return id == 47396 || id == 43132; }

// The position in this table is the number stored in flash_type, and flash() uses 1 for "spi"
// directly. Changing the order would change the meaning of device files that already exist.
const char* const FLASH_TYPES[] = {"lpc", "spi", "xbus", "eeprom"};

// Turns the options into a DeviceConfig, stopping at the first error, whose text is then read with
// err_text. A failed build leaves the configuration partly filled, so it must not be used.
class ConfigBuilder : public LastError {
public:
    bool default_part = false;  // the flash part is the adapter kind's default, not the creator's choice

    bool build(const Options& o, DeviceConfig& c) {
        // Zero is the starting value of everything not set below: no EEPROMs, no flash peer, PCI
        // access. Clearing by bytes also means that DeviceConfig has to remain plain data.
        memset(&c, 0, sizeof(c));
        c.chip_index = -1;
        c.flash_type = sim::NONE;
        c.chip_i2c_address = DEFAULT_CHIP_I2C;
        // The id and the access come first because the device class follows from them, and the
        // later steps depend on both.
        const std::string* id = o.get("--dev-id");
        if (!id) return fail(vtsim_msg::ERR_CREATE_NEEDS_ID);
        if (!parse_number(*id, c.dev_id) || c.dev_id > 0xFFFF) return fail(vtsim_msg::ERR_BAD_DEVICE_ID, id->c_str());
        if (const std::string* access = o.get("--access")) {
            if (*access == "i2c") c.access = sim::ACCESS_I2C;
            else if (*access != "pci") return fail(vtsim_msg::ERR_BAD_ACCESS, access->c_str());
        }
        // Id 0 stands for an I2C bus without a chip, which makes sense only with I2C access. Since
        // PCI is the default, "--access i2c" has to be given.
        if (c.dev_id == 0) {
            if (c.access != sim::ACCESS_I2C) return fail(vtsim_msg::ERR_ID_0_NOT_I2C);
            c.device_class = sim::CLASS_BARE_I2C;
        } else {
            c.device_class = is_switch(c.dev_id) ? sim::CLASS_SWITCH : sim::CLASS_ADAPTER;
        }
        // The order matters: fx3 derives its defaults from the EEPROM table that eeproms fills.
        // The && also keeps the first error from being followed by others.
        return flash(o, c) && eeproms(o, c) && fx3(o, c);
    }

private:
    bool flash(const Options& o, DeviceConfig& c) {
        // Switches and bare I2C devices count as OTHER, which is neither SPI nor PARALLEL, so the
        // tests below refuse them any flash option except "--flash none".
        const sim::AdapterKind kind =
            c.device_class == sim::CLASS_ADAPTER ? sim::adapter_kind(c.dev_id) : sim::AdapterKind::OTHER;
        const bool spi_gateway = kind == sim::AdapterKind::SPI || kind == sim::AdapterKind::NEW_GENERATION;
        const std::string* type = o.get("--flash-type");
        if (type) {
            if (kind != sim::AdapterKind::SPI) return fail(vtsim_msg::ERR_FLASH_TYPE_NOT_SPI_ADAPTER);
            // flash_type is still NONE from build, so finding NONE after the loop means that no
            // name matched.
            for (uint32_t i = 0; i < 4; ++i)
                if (*type == FLASH_TYPES[i]) c.flash_type = i;
            if (c.flash_type == sim::NONE) return fail(vtsim_msg::ERR_BAD_FLASH_TYPE);
        } else if (spi_gateway) {
            // Index 1 is "spi" in FLASH_TYPES. NEW_GENERATION adapters get it too, although only
            // SPI adapters may choose a type.
            c.flash_type = 1;
        }
        const std::string* flash_arg = o.get("--flash");
        if (const std::string* peer = o.get("--flash-qtest")) {
            if (flash_arg) return fail(vtsim_msg::ERR_FLASH_AND_QTEST);
            if (kind != sim::AdapterKind::PARALLEL) return fail(vtsim_msg::ERR_QTEST_NOT_PARALLEL);
            // A flash peer replaces the catalogue part: chip_index stays -1 and flash_size stays 0
            // in the configuration.
            return flash_peer(*peer, c);
        }
        if (flash_arg && *flash_arg == "none") return true;
        int index = -1;
        uint32_t count = 1;
        if (!flash_arg) {
            // A strap for a flash the burner cannot reach gets no part: there is nothing to burn behind it.
            if (kind == sim::AdapterKind::SPI && c.flash_type != 1) return true;
            index = sim::default_chip(kind);
            // A negative index means that this adapter kind has no default part; the device is
            // then created without flash.
            if (index < 0) return true;
            default_part = true;
        } else {
            std::string name = *flash_arg;
            // The whole text is tried as a part name first, because a name may itself contain an
            // "x". Only when that fails is the end read as a count: "PARTx2" becomes "PART" with
            // count 2. The last "x" is the one that splits.
            if (sim::find_chip(name) < 0) {
                const size_t x = name.rfind('x');
                if (x == std::string::npos || !parse_number(name.substr(x + 1), count) || count == 0)
                    return fail(vtsim_msg::ERR_UNKNOWN_PART, flash_arg->c_str());
                name = name.substr(0, x);
            }
            index = sim::find_chip(name);
            if (index < 0) return fail(vtsim_msg::ERR_UNKNOWN_PART, flash_arg->c_str());
        }
        const sim::ChipInfo& chip = sim::catalogue_chip(index);
        // Both branches serve default and chosen parts alike: the style of the part must suit the
        // adapter, and only SPI parts may be used in numbers.
        if (chip.style == sim::ChipStyle::SPI) {
            if (!spi_gateway || c.flash_type != 1)
                return fail(vtsim_msg::ERR_SPI_FLASH_ADAPTER);
            if (count > sim::MAX_SPI_CHIPS) return fail(vtsim_msg::ERR_SPI_FLASH_COUNT, sim::MAX_SPI_CHIPS);
        } else {
            if (kind != sim::AdapterKind::PARALLEL) return fail(vtsim_msg::ERR_PARALLEL_FLASH_ADAPTER);
            if (count != 1) return fail(vtsim_msg::ERR_PARALLEL_FLASH_COUNT);
        }
        c.chip_index = index;
        c.chip_count = count;
        // Widened before multiplying, so that several large chips do not wrap at 32 bits.
        c.flash_size = uint64_t(chip.size) * count;
        return true;
    }

    // SOCKET@ADDRESS: the socket is kept absolute, as the tools that open the
    // device run anywhere.
    bool flash_peer(const std::string& text, DeviceConfig& c) {
        // The last "@" splits the text, so the socket path may contain others: "/tmp/a@b@4096"
        // gives "/tmp/a@b" and base 4096. An "@" at position 0 would leave no path and is refused.
        const size_t at = text.rfind('@');
        uint32_t base = 0;
        if (at == std::string::npos || at == 0 || !parse_number(text.substr(at + 1), base))
            return fail(vtsim_msg::ERR_QTEST_FORM, text.c_str());
        std::error_code ec;
        const std::string socket = std::filesystem::absolute(text.substr(0, at), ec).string();
        sim::FlashPeerConfig& peer = c.flash_peer;
        // The length test uses >= to keep room for the terminating zero, which the memcpy below
        // copies along with the path.
        if (ec || socket.size() >= sizeof peer.qtest_socket)
            return fail(vtsim_msg::ERR_QTEST_SOCKET_LONG, socket.c_str(),
                        sizeof peer.qtest_socket - 1);
        memcpy(peer.qtest_socket, socket.c_str(), socket.size() + 1);
        peer.base = base;
        return true;
    }

    bool eeproms(const Options& o, DeviceConfig& c) {
        const std::string* list = o.get("--eeproms");
        // The default applies only to a switch without the option. An explicitly empty list
        // therefore creates a switch that has no EEPROMs.
        std::string text = list ? *list : (c.device_class == sim::CLASS_SWITCH ? "0x50:64K,0x51:64K" : "");
        if (text.empty()) return true;
        for (const std::string& item : split(text, ',')) {
            const std::vector<std::string> parts = split(item, ':');
            uint32_t address = 0, size = 0;
            if (parts.size() != 2 || !parse_number(parts[0], address) || !parse_size(parts[1], size))
                return fail(vtsim_msg::ERR_EEPROM_FORM, item.c_str());
            // These are the ordinary 7-bit I2C addresses; the ranges below 0x08 and above 0x77 are
            // reserved by the bus standard.
            if (address < 0x08 || address > 0x77) return fail(vtsim_msg::ERR_EEPROM_ADDRESS, address);
            // Only 8K, 16K, 32K and 64K parts are accepted, so "64K", which parses to 0x10000, is
            // the largest.
            if (size != 0x2000 && size != 0x4000 && size != 0x8000 && size != 0x10000)
                return fail(vtsim_msg::ERR_EEPROM_SIZE, size);
            // Must come before the store at the end of the loop, which writes to a fixed array at
            // eeprom_count.
            if (c.eeprom_count == sim::MAX_EEPROMS) return fail(vtsim_msg::ERR_EEPROM_COUNT, sim::MAX_EEPROMS);
            for (uint32_t i = 0; i < c.eeprom_count; ++i)
                if (c.eeproms[i].i2c_address == address) return fail(vtsim_msg::ERR_EEPROM_TWICE, address);
            // On I2C the chip occupies an address of its own, and two devices cannot share one. A
            // bare bus has no chip and a PCI device is not reached this way, so both may use the
            // address.
            if (c.access == sim::ACCESS_I2C && c.device_class != sim::CLASS_BARE_I2C && address == c.chip_i2c_address)
                return fail(vtsim_msg::ERR_EEPROM_AT_CHIP, address);
            c.eeproms[c.eeprom_count++] = {address, size, 0};
        }
        return true;
    }

    bool fx3(const Options& o, DeviceConfig& c) {
        const std::string* text = o.get("--fx3");
        if (c.device_class != sim::CLASS_SWITCH) {
            if (text) return fail(vtsim_msg::ERR_FX3_NOT_SWITCH);
            return true;
        }
        // Without --fx3 the first two EEPROMs are taken. With a single EEPROM both addresses are
        // the same, and with none both are 0x50.
        uint32_t primary = c.eeprom_count > 0 ? c.eeproms[0].i2c_address : 0x50;
        uint32_t secondary = c.eeprom_count > 1 ? c.eeproms[1].i2c_address : primary;
        // The word below keeps just the low three bits of the secondary address, so only 0x50 to
        // 0x57 can be expressed. A derived address outside that range falls back to 0x50, while
        // one given by the user is refused.
        if (secondary < 0x50 || secondary > 0x57) secondary = 0x50;
        if (text) {
            const std::vector<std::string> parts = split(*text, ',');
            if (parts.size() != 2 || !parse_number(parts[0], primary) || !parse_number(parts[1], secondary))
                return fail(vtsim_msg::ERR_FX3_FORM);
            if (primary > 0x7F) return fail(vtsim_msg::ERR_FX3_PRIMARY, primary);
            if (secondary < 0x50 || secondary > 0x57)
                return fail(vtsim_msg::ERR_FX3_SECONDARY, secondary);
        }
        // The primary address goes to bits 8 and up, bits 1 and 2 of the secondary to bits 16 and
        // 17, and its bit 0 to bit 26. The default pair 0x50 and 0x51 gives 0x5000 | 0 | 0x4000000
        // = 0x04005000; a secondary of 0x56 would contribute 0x30000.
        c.fx3_word = (primary << 8) | (((secondary >> 1) & 3) << 16) | ((secondary & 1) << 26);
        return true;
    }
};

std::string bad_name(const std::string& name) {
    return format_text(vtsim_msg::ERR_BAD_NAME, name.c_str());
}

// The name is checked before it is made into a path. On failure why receives a complete message,
// with a separate wording for a device that does not exist; on success why is left alone.
bool open_device(const std::string& name, sim::Device& device, std::string& why) {
    if (!sim::valid_device_name(name)) {
        why = bad_name(name);
        return false;
    }
    if (!device.open(sim::device_file(name))) {
        why = device.missing() ? format_text(vtsim_msg::ERR_NO_DEVICE, name.c_str()) : device.err_text();
        return false;
    }
    return true;
}

bool make_directory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Only the error code counts: create_directories also returns false when the directory was
    // there already, which is fine here.
    return !ec;
}

const char* class_name(const DeviceConfig& c) {
    switch (c.device_class) {
    case sim::CLASS_SWITCH: return vtsim_msg::CLASS_SWITCH;
    case sim::CLASS_BARE_I2C: return vtsim_msg::CLASS_BARE_I2C;
    default: return vtsim_msg::CLASS_ADAPTER;
    }
}

const char* access_name(const DeviceConfig& c) {
    return c.access == sim::ACCESS_I2C ? vtsim_msg::ACCESS_I2C : vtsim_msg::ACCESS_PCI;
}

// The peer is looked at first because such a device has chip_index -1 and would otherwise be
// reported as having no flash.
std::string flash_text(const DeviceConfig& c) {
    if (c.flash_peer.qtest_socket[0])
        return format_text(vtsim_msg::FLASH_PEER, (unsigned long long)c.flash_peer.base,
                           c.flash_peer.qtest_socket);
    if (c.chip_index < 0) return vtsim_msg::NONE;
    return format_text(vtsim_msg::FLASH_CHIPS, sim::catalogue_chip(c.chip_index).name, c.chip_count,
                       (unsigned long long)c.flash_size);
}

// All options are checked before anything is written, so a mistake in them leaves neither a
// directory nor a device file behind.
int cmd_create(const std::vector<std::string>& args) {
    if (args.size() < 2) return error(vtsim_msg::ERR_CREATE_NEEDS_NAME);
    const std::string& name = args[1];
    if (!sim::valid_device_name(name)) return error_text(bad_name(name));
    Options options;
    if (!options.parse(args, 2,
                       {"--dev-id", "--flash", "--flash-qtest", "--flash-type", "--eeproms", "--fx3", "--access"}))
        return error_text(options.err_text());
    DeviceConfig config;
    ConfigBuilder builder;
    if (!builder.build(options, config)) return error_text(builder.err_text());
    if (!make_directory(sim::sim_directory()))
        return error(vtsim_msg::ERR_CREATE_DIRECTORY, sim::sim_directory().c_str(), strerror(errno));
    sim::Device device;
    if (!device.create(sim::device_file(name), config)) return error_text(device.err_text());
    // For an adapter the more precise kind is shown; the other classes have only their class name.
    const std::string kind = config.device_class == sim::CLASS_ADAPTER
                                 ? sim::adapter_kind_name(sim::adapter_kind(config.dev_id))
                                 : class_name(config);
    printf(vtsim_msg::CREATED, name.c_str(), config.dev_id, kind.c_str(), access_name(config),
           flash_text(config).c_str(), builder.default_part ? vtsim_msg::CREATED_DEFAULT_PART : "");
    return 0;
}

int cmd_remove(const std::vector<std::string>& args) {
    if (args.size() != 2) return error(vtsim_msg::ERR_REMOVE_ARGS);
    const std::string& name = args[1];
    if (!sim::valid_device_name(name)) return error_text(bad_name(name));
    // A damaged device file can be removed too; that is how one gets rid of it.
    if (unlink(sim::device_file(name).c_str()) != 0) {
        if (errno == ENOENT) return error(vtsim_msg::ERR_NO_DEVICE, name.c_str());
        return error(vtsim_msg::ERR_REMOVE, name.c_str(), strerror(errno));
    }
    return 0;
}

// A device that cannot be opened is listed with the reason and the loop goes on, so one damaged
// file does not hide the rest, and the command still returns 0.
int cmd_list(const std::vector<std::string>& args) {
    if (args.size() != 1) return error(vtsim_msg::ERR_LIST_ARGS);
    for (const std::string& name : sim::device_names()) {
        sim::Device device;
        std::string why;
        if (!open_device(name, device, why)) {
            printf(vtsim_msg::LISTED_UNUSABLE, name.c_str(), why.c_str());
            continue;
        }
        const DeviceConfig& c = device.config();
        printf(vtsim_msg::LISTED, name.c_str(), c.dev_id, class_name(c), access_name(c), flash_text(c).c_str());
    }
    return 0;
}

int cmd_chips(const std::vector<std::string>& args) {
    if (args.size() != 1) return error(vtsim_msg::ERR_CHIPS_ARGS);
    fputs(vtsim_msg::CHIPS_HEADER, stdout);
    for (int i = 0; i < sim::catalogue_size(); ++i) {
        const sim::ChipInfo& chip = sim::catalogue_chip(i);
        const bool amd = chip.style == sim::ChipStyle::AMD, intel = chip.style == sim::ChipStyle::INTEL;
        // SPI is what remains after AMD and INTEL. A new chip style would be shown as SPI until it
        // gets its own case here and in the next line.
        const char* style = amd ? vtsim_msg::STYLE_AMD : intel ? vtsim_msg::STYLE_INTEL : vtsim_msg::STYLE_SPI;
        const char* set = amd ? vtsim_msg::CFI_SET_AMD : intel ? vtsim_msg::CFI_SET_INTEL : vtsim_msg::CFI_SET_NONE;
        printf(vtsim_msg::CHIPS_ROW, chip.name, style, chip.size, set, chip.write_buffer, chip.description);
    }
    return 0;
}

int cmd_info(const std::vector<std::string>& args) {
    if (args.size() != 2) return error(vtsim_msg::ERR_INFO_ARGS);
    sim::Device device;
    std::string why;
    if (!open_device(args[1], device, why)) return error_text(why);
    const DeviceConfig& c = device.config();
    const sim::StateHeader& h = device.state();
    printf(vtsim_msg::INFO_NAME, args[1].c_str());
    printf(vtsim_msg::INFO_FILE, sim::device_file(args[1]).c_str());
    printf(vtsim_msg::INFO_DEVICE_ID, c.dev_id, class_name(c));
    printf(vtsim_msg::INFO_ACCESS, access_name(c), device.handle_kind());
    printf(vtsim_msg::INFO_FLASH, flash_text(c).c_str());
    // The mask keeps the index within the four entries of FLASH_TYPES, whatever number the device
    // file holds; the raw number is printed beside the name.
    if (c.flash_type != sim::NONE) printf(vtsim_msg::INFO_FLASH_TYPE, FLASH_TYPES[c.flash_type & 3], c.flash_type);
    std::string eeproms;
    for (uint32_t i = 0; i < c.eeprom_count; ++i)
        eeproms += format_text(vtsim_msg::INFO_EEPROM_ITEM, i ? vtsim_msg::INFO_EEPROM_SEPARATOR : "",
                               c.eeproms[i].i2c_address, c.eeproms[i].size);
    printf(vtsim_msg::INFO_EEPROMS, eeproms.empty() ? vtsim_msg::NONE : eeproms.c_str());
    if (c.device_class == sim::CLASS_SWITCH) printf(vtsim_msg::INFO_FX3, c.fx3_word);
    // A bare I2C device also carries the default chip address in its configuration, but it has no
    // chip, so the address is not shown.
    if (c.access == sim::ACCESS_I2C && c.device_class != sim::CLASS_BARE_I2C)
        printf(vtsim_msg::INFO_CHIP_I2C, c.chip_i2c_address);
    if (c.device_class == sim::CLASS_ADAPTER && sim::adapter_kind(c.dev_id) == sim::AdapterKind::PARALLEL)
        printf(vtsim_msg::INFO_SCRATCHPAD, cr::SCRATCHPAD);
    printf(vtsim_msg::INFO_POWER, h.faults.power_off ? vtsim_msg::POWER_OFF : vtsim_msg::POWER_ON);
    // A negative cut_after means that no power cut is armed; zero is already a valid setting.
    if (h.faults.cut_after < 0) fputs(vtsim_msg::INFO_NO_POWER_CUT, stdout);
    else printf(vtsim_msg::INFO_POWER_CUT, (long long)h.faults.cut_after);
    printf(vtsim_msg::INFO_GATEWAY_STUCK, h.faults.gateway_stuck ? vtsim_msg::YES : vtsim_msg::NO);
    uint32_t semaphore = 0;
    device.peek(cr::SEMAPHORE, semaphore);
    printf(vtsim_msg::INFO_SEMAPHORE, semaphore);
    printf(vtsim_msg::INFO_PROGRAM_OPS, (unsigned long long)h.counters.program_ops);
    printf(vtsim_msg::INFO_ERASE_OPS, (unsigned long long)h.counters.erase_ops);
    return 0;
}

// The bits "load" and "dump" work on: the flash, or the EEPROM given by --eeprom.
bool select_bits(sim::Device& device, const Options& o, uint8_t*& bits, uint64_t& size, std::string& why) {
    // With --eeprom the flash is not considered at all, so this works on devices without flash.
    // The pointer given back belongs to the device, which must stay open for as long as bits is
    // used.
    if (const std::string* text = o.get("--eeprom")) {
        uint32_t address = 0;
        if (!parse_number(*text, address)) {
            why = format_text(vtsim_msg::ERR_BAD_EEPROM_ADDRESS, text->c_str());
            return false;
        }
        const int index = device.find_eeprom(address);
        if (index < 0) {
            why = format_text(vtsim_msg::ERR_NO_EEPROM_AT, address);
            return false;
        }
        bits = device.eeprom(index);
        size = device.config().eeproms[index].size;
        return true;
    }
    if (device.flash_size() == 0) {
        why = vtsim_msg::ERR_NO_FLASH;
        return false;
    }
    bits = device.flash();
    size = device.flash_size();
    return true;
}

// Opens the device and picks the bits that "load" and "dump" work on.
bool open_bits(const std::string& name, const Options& o, sim::Device& device, uint8_t*& bits, uint64_t& size,
               std::string& why) {
    // The bits are selected only once the device is open; why comes from whichever step failed.
    return open_device(name, device, why) && select_bits(device, o, bits, size, why);
}

// Reads a file to load, but no more than fits: a device such as /dev/zero
// never ends, and a directory cannot be read at all. `length` is the file's
// size, or one more than `room` for a longer stream.
bool read_to_load(const std::string& path, uint64_t room, std::vector<uint8_t>& data, uint64_t& length,
                  std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An error here is not reported yet: a missing path is neither a directory nor a regular file,
    // so it goes on to the open below, which gives the message.
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        why = format_text(vtsim_msg::ERR_CANNOT_READ, path.c_str(), strerror(EISDIR));
        return false;
    }
    if (fs::is_regular_file(status)) {
        const uint64_t size = fs::file_size(path, ec);
        // Returns true with data still empty: an oversized file is not a read error. The caller
        // sees length > room and reports the real size without the file having been read.
        if (!ec && size > room) {
            length = size;
            return true;
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = format_text(vtsim_msg::ERR_CANNOT_READ, path.c_str(), strerror(errno));
        return false;
    }
    // The extra byte is what reveals a stream that is too long. With room 16, a stream of 17 bytes
    // or more gives length 17, while a 10-byte file gives 10 and the buffer is cut to that.
    data.resize(size_t(room) + 1);
    in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
    // Reaching the end early sets the fail and end flags, which is normal for a file that fits.
    // Only bad() marks a real read error.
    if (in.bad()) {
        why = format_text(vtsim_msg::ERR_CANNOT_READ, path.c_str(), strerror(errno));
        return false;
    }
    length = uint64_t(in.gcount());
    data.resize(size_t(length));
    return true;
}

// The input is read completely and measured before the first byte of the device is changed, so an
// unreadable or oversized file leaves the old contents in place.
int cmd_load(const std::vector<std::string>& args) {
    if (args.size() < 3) return error(vtsim_msg::ERR_LOAD_ARGS);
    Options o;
    if (!o.parse(args, 3, {"--at", "--eeprom"})) return error_text(o.err_text());
    sim::Device device;
    std::string why;
    uint8_t* bits = nullptr;
    uint64_t size = 0;
    if (!open_bits(args[1], o, device, bits, size, why)) return error_text(why);
    uint32_t at = 0;
    if (const std::string* text = o.get("--at"))
        if (!parse_number(*text, at)) return error(vtsim_msg::ERR_BAD_ADDRESS, text->c_str());
    // Guards the unsigned subtraction, which would wrap for an address past the end. With size
    // 0x8000 and at 0x7FF0, room is 16.
    const uint64_t room = at > size ? 0 : size - at;
    std::vector<uint8_t> data;
    uint64_t length = 0;
    if (!read_to_load(args[2], room, data, length, why)) return error_text(why);
    // The address is tested again because an empty file has length 0, which is not more than a
    // room of 0. An empty file exactly at the end is accepted.
    if (at > size || length > room)
        return error(vtsim_msg::ERR_LOAD_FIT, (unsigned long long)length, at, (unsigned long long)size);
    // From here data.size() equals length, as the case where they differ was refused above. The
    // test avoids handing memcpy the null pointer that an empty vector may have.
    if (!data.empty()) memcpy(bits + at, data.data(), data.size());
    return 0;
}

// Writes the whole flash or EEPROM; unlike load, it takes no --at.
int cmd_dump(const std::vector<std::string>& args) {
    if (args.size() < 3) return error(vtsim_msg::ERR_DUMP_ARGS);
    Options o;
    if (!o.parse(args, 3, {"--eeprom"})) return error_text(o.err_text());
    sim::Device device;
    std::string why;
    uint8_t* bits = nullptr;
    uint64_t size = 0;
    if (!open_bits(args[1], o, device, bits, size, why)) return error_text(why);
    // Opened only after the bits are found, since truncating would otherwise empty an existing
    // file even for a mistyped device name.
    std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bits), std::streamsize(size));
    // Closing flushes what is still buffered. The stream keeps its error state, so the single test
    // afterwards covers opening, writing and closing.
    out.close();
    if (!out) return error(vtsim_msg::ERR_CANNOT_WRITE, args[2].c_str());
    return 0;
}

int cmd_peek_poke(const std::vector<std::string>& args, bool poke) {
    // The counts include the command word and the device name: peek has one argument after these,
    // poke two.
    if (args.size() != (poke ? 4u : 3u)) return error_text(poke ? vtsim_msg::ERR_POKE_ARGS : vtsim_msg::ERR_PEEK_ARGS);
    sim::Device device;
    std::string why;
    if (!open_device(args[1], device, why)) return error_text(why);
    uint32_t address = 0, value = 0;
    if (!parse_number(args[2], address)) return error(vtsim_msg::ERR_BAD_ADDRESS, args[2].c_str());
    if (poke) {
        if (!parse_number(args[3], value)) return error(vtsim_msg::ERR_BAD_VALUE, args[3].c_str());
        if (!device.poke(address, value)) return error_text(device.err_text());
        return 0;
    }
    if (!device.peek(address, value)) return error_text(device.err_text());
    printf(vtsim_msg::PEEKED, value);
    return 0;
}

// Returns whether the text was a valid setting, not the setting itself. For any other word out
// becomes false, so use it only after a true result.
bool on_off(const std::string& text, bool& out) {
    out = text == "on";
    return text == "on" || text == "off";
}

int cmd_fault(const std::vector<std::string>& args) {
    if (args.size() < 3) return error(vtsim_msg::ERR_FAULT_ARGS);
    sim::Device device;
    std::string why;
    if (!open_device(args[1], device, why)) return error_text(why);
    const std::string& fault = args[2];
    // This is the only fault command without a value. Given one by mistake, it passes the count
    // check below and ends in the last branch as an unknown setting.
    if (fault == "power-on" && args.size() == 3) {
        device.power_on();
        return 0;
    }
    if (args.size() != 4) return error(vtsim_msg::ERR_UNKNOWN_FAULT, fault.c_str());
    bool flag = false;
    // The number is parsed inside the branch to give a bad count its own message. The on/off
    // faults test their value in the condition, so a wrong word there falls through to the general
    // message.
    if (fault == "power-cut-after") {
        uint32_t n = 0;
        if (!parse_number(args[3], n)) return error(vtsim_msg::ERR_BAD_OPERATION_COUNT, args[3].c_str());
        device.arm_power_cut(n);
    } else if (fault == "gateway-stuck" && on_off(args[3], flag)) {
        device.set_gateway_stuck(flag);
    } else if (fault == "semaphore-held" && on_off(args[3], flag)) {
        device.set_semaphore_held(flag);
    } else {
        return error(vtsim_msg::ERR_UNKNOWN_FAULT_SETTING, fault.c_str(), args[3].c_str());
    }
    return 0;
}

}  // namespace

// Returns the exit status. Help goes to stdout with status 0 when asked for, but to stderr with
// status 1 when no command was given or the command is unknown.
int vtsim_main(const std::vector<std::string>& args) {
    if (args.empty()) {
        fputs(vtsim_msg::USAGE, stderr);
        return 1;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        fputs(vtsim_msg::USAGE, stdout);
        return 0;
    }
    if (command == "--version" || command == "-V") {
        fputs(vtsim_msg::VERSION, stdout);
        return 0;
    }
    if (command == "create") return cmd_create(args);
    if (command == "remove") return cmd_remove(args);
    if (command == "list") return cmd_list(args);
    if (command == "chips") return cmd_chips(args);
    if (command == "info") return cmd_info(args);
    if (command == "load") return cmd_load(args);
    if (command == "dump") return cmd_dump(args);
    if (command == "peek") return cmd_peek_poke(args, false);
    if (command == "poke") return cmd_peek_poke(args, true);
    if (command == "fault") return cmd_fault(args);
    // The return value is dropped because the usage text still has to follow; the status is
    // returned at the end.
    error(vtsim_msg::ERR_UNKNOWN_COMMAND, command.c_str());
    fputc('\n', stderr);
    fputs(vtsim_msg::USAGE, stderr);
    return 1;
}
