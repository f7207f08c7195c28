#include "netburn/netburn_run.h"

#include <cstdio>
#include <cstring>

#include "common/numbers.h"
#include "devaccess/device_catalog.h"
#include "netburn/burn_algorithm.h"
#include "netburn/burn_summary.h"
#include "netburn/fw_image.h"
#include "netburn/image_check.h"
#include "korva/korva_error.h"
#include "netburn/messages.h"

#define KORVA_UNIT "main"

namespace {

// Switch names in the order they are tried; a leading part of a name matches it.
const char* const SWITCHES[] = {"f", "s", "g", "version", "vv", "n", "l", "m", "V", "help", "D", "d", "c"};

bool takes_value(const std::string& name) {
    return name == "f" || name == "s" || name == "g" || name == "m" || name == "V";
}

enum class Parse { RUN, HELP, EXIT_OK, EXIT_FAIL };

void add_guids(const std::string& list, NetburnSettings& s) {
    size_t index = 0;
    for (size_t from = 0;; ++index) {
        const size_t comma = list.find(',', from);
        const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        uint64_t guid = 0;
        if (item.empty() || parse_hex_u64(item.c_str(), guid) != NumStatus::OK || item[0] == '-' || item[0] == '+' ||
            item[0] == ' ')
            KORVA_FAIL(netburn_msg::ERR_GUID_PARSE, index);
        s.guids.insert(guid);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
}

Parse parse(const std::vector<std::string>& args, NetburnSettings& s) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            printf(netburn_msg::UNEXPECTED_PARAMETER, arg.c_str());
            return Parse::EXIT_FAIL;
        }
        const std::string rest = arg.substr(arg.find_first_not_of('-') == std::string::npos
                                                ? arg.size()
                                                : arg.find_first_not_of('-'));
        const size_t eq = rest.find('=');
        const std::string word = rest.substr(0, eq);
        std::string name;
        for (const char* candidate : SWITCHES)
            if (std::string(candidate).compare(0, word.size(), word) == 0 && word.size() <= strlen(candidate)) {
                name = candidate;
                break;
            }
        if (name.empty()) {
            printf(netburn_msg::INVALID_SWITCH, arg.c_str());
            return Parse::EXIT_FAIL;
        }
        std::string value;
        if (takes_value(name)) {
            if (eq != std::string::npos) {
                value = rest.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                printf(netburn_msg::MISSED_PARAMETER, ("-" + name).c_str());
                return Parse::EXIT_FAIL;
            }
        }
        if (name == "f") {
            if (!s.image.empty()) KORVA_FAIL(netburn_msg::ERR_IMAGE_TWICE, value.c_str(), s.image.c_str());
            s.image = value;
        } else if (name == "s") {
            s.server = value;
        } else if (name == "g") {
            add_guids(value, s);
        } else if (name == "version" || name == "vv") {
            if (name == "version")
                printf(netburn_msg::VERSION, netburn_msg::NETBURN_VERSION, netburn_msg::KORVA_VERSION,
                       netburn_msg::BUILD_TEXT);
            // The revision keyword's text without its leading '$'.
            else
                printf(netburn_msg::VERSION_CVS, netburn_msg::NETBURN_VERSION, netburn_msg::KORVA_VERSION,
                       netburn_msg::BUILD_TEXT, &netburn_msg::REVISION_TEXT[1]);
            return Parse::EXIT_OK;
        } else if (name == "n") {
            s.failsafe = false;
        } else if (name == "l") {
            s.local = true;
        } else if (name == "m") {
            uint32_t m = 0;
            if (!parse_dec_u32(value.c_str(), m)) {
                printf(netburn_msg::BAD_M);
                return Parse::EXIT_FAIL;
            }
            if (m < 4 || m > 15) {
                printf(netburn_msg::ILLEGAL_M, int(m));
                return Parse::EXIT_FAIL;
            }
            s.chunk_log2 = m;
        } else if (name == "V") {
            printf(netburn_msg::VERBOSITY, value.c_str());
        } else if (name == "help") {
            return Parse::HELP;
        } else if (name == "D") {
            s.debug = true;
        } else if (name == "d") {
            s.detail = true;
        } else if (name == "c") {
            s.check_only = true;
        }
    }
    return Parse::RUN;
}

std::unique_ptr<RomInterface> make_interface(int device_type, const NetburnSettings& s) {
    if (s.local) KORVA_FAIL(netburn_msg::ERR_LOCAL_DEVICE);
    const devaccess::DeviceInfo* device = devaccess::find_device(uint32_t(device_type));
    switch (device ? device->remote : devaccess::RemoteInterface::NONE) {
    case devaccess::RemoteInterface::FLASH: return std::make_unique<RemoteFlashInterface>(s.chunk_log2);
    case devaccess::RemoteInterface::I2C: return std::make_unique<RemoteI2cInterface>(s.chunk_log2);
    case devaccess::RemoteInterface::NONE: break;
    }
    KORVA_FAIL(netburn_msg::ERR_NO_ROM_INTERFACE, device_type);
}

// A device of another type would be left unbootable by the image; each one is
// refused on its own failure line and the others go on.
void drop_foreign_devices(RomInterface& rom, int image_type) {
    for (uint64_t guid : GuidSet(rom.ActiveDevices())) {
        const std::string part = rom.PartName(guid);
        const int type = TypeOfPartName(part);
        if (type != 0 && type != image_type)
            rom.DeviceError(guid, format_text(netburn_msg::TXT_TYPE_MISMATCH, image_type, part.c_str()));
    }
}

}  // namespace

int netburn_main(const std::string& program, const std::vector<std::string>& args) {
    auto help = [&] {
        printf("%s\n", program.c_str());
        fputs(netburn_msg::HELP_TEXT, stdout);
    };
    if (args.empty()) {
        help();
        return 1;
    }
    try {
        NetburnSettings s;
        const Parse p = parse(args, s);
        if (p == Parse::EXIT_FAIL) return 1;
        if (p == Parse::HELP) help();
        if (p == Parse::HELP || p == Parse::EXIT_OK) return 0;
        if (s.server.empty()) {
            printf(netburn_msg::NO_SERVER);
            return 1;
        }
        if (s.guids.empty()) {
            printf(netburn_msg::NO_TARGETS);
            return 1;
        }
        FwImage image;
        image.Open(s.image.empty() ? netburn_msg::DEFAULT_IMAGE : s.image);
        image.PrintStatus();
        CheckBurnImage(image, s.failsafe);
        std::unique_ptr<RomInterface> rom = make_interface(image.DeviceType(), s);
        rom->SetAddressConvertor(&image.Map());
        rom->SetActiveDevices(s.guids);
        rom->Init(s.server);
        std::unique_ptr<BurnAlgorithm> burn = SelectBurnAlgorithm(*rom, image.DeviceType(), s.failsafe, s.check_only);
        drop_foreign_devices(*rom, image.DeviceType());
        burn->Burn(image);
        BurnOutcome outcome;
        outcome.devices = s.guids.size();
        for (uint64_t guid : rom->FailedDevices())
            if (s.guids.count(guid)) outcome.failed.insert(guid);
        fputs(SummaryLine(outcome).c_str(), stdout);
        return outcome.status();
    } catch (const korva::KorvaError& e) {
        printf(netburn_msg::BURN_FAILED_LINE, netburn_msg::BURN_FAILED_ALL, e.message().c_str());
        return 1;
    }
}
