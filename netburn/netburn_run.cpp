/*
 * Turns a command line into settings, opens and checks the image, then burns it to the requested
 * devices through a remote interface and prints a summary. Parsing yields either cli::GO_ON or the
 * exit status that ends the run. A refusal raised with KORVA_FAIL reaches the one catch in
 * netburn_main, which prints a failure line for all devices and returns 1. The image is opened and
 * checked before an interface exists, so a bad image is refused without a word to the server.
 */
#include "netburn/netburn_run.h"

#include <cstdio>

#include "common/cli_switches.h"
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

enum class Sw {
    IMAGE, SERVER, GUIDS, VERSION, VV, NO_FAILSAFE, LOCAL, ALIGNMENT, VERBOSITY, HELP, DEBUG_FLAG, DETAIL_FLAG, CHECK,
    JSON,
};

using Switch = cli::Switch<Sw>;

// Any leading part of a name, the empty one too (a lone "-" is f).
constexpr cli::Match ABBREVIATED = cli::leading(0);

// In the order they are tried.
constexpr Switch SWITCHES[] = {
    {"f", ABBREVIATED, true, Sw::IMAGE},
    {"s", ABBREVIATED, true, Sw::SERVER},
    {"g", ABBREVIATED, true, Sw::GUIDS},
    {"version", ABBREVIATED, false, Sw::VERSION},
    {"vv", ABBREVIATED, false, Sw::VV},
    {"n", ABBREVIATED, false, Sw::NO_FAILSAFE},
    {"l", ABBREVIATED, false, Sw::LOCAL},
    {"m", ABBREVIATED, true, Sw::ALIGNMENT},
    {"V", ABBREVIATED, true, Sw::VERBOSITY},
    {"help", ABBREVIATED, false, Sw::HELP},
    {"D", ABBREVIATED, false, Sw::DEBUG_FLAG},
    {"d", ABBREVIATED, false, Sw::DETAIL_FLAG},
    {"c", ABBREVIATED, false, Sw::CHECK},
    // Matched whole, after every name above: none of them begins with "j", so
    // no switch or abbreviation changes meaning.
    {"json", cli::exact(), false, Sw::JSON},
};

constexpr cli::SwitchTexts SWITCH_TEXTS = {netburn_msg::INVALID_SWITCH, netburn_msg::MISSED_PARAMETER,
                                           netburn_msg::UNEXPECTED_PARAMETER};

void print_help(const std::string& program) {
    printf("%s\n", program.c_str());
    fputs(netburn_msg::HELP_TEXT, stdout);
}

// Walks the comma-separated list and puts each hex item into the set. An empty item fails, so
// "10,,12" is refused at guid #1, and so is a trailing comma. A GUID given twice counts once, and
// a further -g adds to the earlier ones.
void add_guids(const std::string& list, NetburnSettings& s) {
    size_t index = 0;
    for (size_t from = 0;; ++index) {
        const size_t comma = list.find(',', from);
        const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        uint64_t guid = 0;
        // The empty test comes first because item[0] is read later in the same condition. A
        // leading sign or blank is refused even where the number parser reports OK.
        if (item.empty() || parse_hex_u64(item.c_str(), guid) != NumStatus::OK || item[0] == '-' || item[0] == '+' ||
            item[0] == ' ')
            KORVA_FAIL(netburn_msg::ERR_GUID_PARSE, index);
        s.guids.insert(guid);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
}

// One switch: GO_ON, or the exit status that ends the run here.
int apply_switch(const Switch& sw, const std::string& value, const std::string& program, NetburnSettings& s) {
    switch (sw.action) {
    case Sw::IMAGE:
        // A second -f is refused, whereas a repeated -s replaces the server, so its last value
        // counts.
        if (!s.image.empty()) KORVA_FAIL(netburn_msg::ERR_IMAGE_TWICE, value.c_str(), s.image.c_str());
        s.image = value;
        break;
    case Sw::SERVER: s.server = value; break;
    case Sw::GUIDS: add_guids(value, s); break;
    case Sw::VERSION:
        printf(netburn_msg::VERSION, netburn_msg::NETBURN_VERSION, netburn_msg::KORVA_VERSION,
               netburn_msg::BUILD_TEXT);
        return 0;
    case Sw::VV:
        // The revision keyword's text without its leading '$'.
        printf(netburn_msg::VERSION_CVS, netburn_msg::NETBURN_VERSION, netburn_msg::KORVA_VERSION,
               netburn_msg::BUILD_TEXT, &netburn_msg::REVISION_TEXT[1]);
        return 0;
    case Sw::NO_FAILSAFE: s.failsafe = false; break;
    case Sw::LOCAL: s.local = true; break;
    case Sw::ALIGNMENT: {
        uint32_t m = 0;
        if (!parse_dec_u32(value.c_str(), m)) {
            printf(netburn_msg::BAD_M);
            return 1;
        }
        // Both ends are allowed: 4 and 15 pass, 3 and 16 end the run with status 1.
        if (m < 4 || m > 15) {
            printf(netburn_msg::ILLEGAL_M, int(m));
            return 1;
        }
        s.chunk_log2 = m;
        break;
    }
    // The value is only echoed in the message; nothing is stored and parsing goes on.
    case Sw::VERBOSITY: printf(netburn_msg::VERBOSITY, value.c_str()); break;
    case Sw::HELP: print_help(program); return 0;
    case Sw::DEBUG_FLAG: s.debug = true; break;
    case Sw::DETAIL_FLAG: s.detail = true; break;
    case Sw::CHECK: s.check_only = true; break;
    case Sw::JSON: s.json = true; break;
    }
    return cli::GO_ON;
}

// The switches; GO_ON to run, or the exit status after their output.
int parse(const std::string& program, const std::vector<std::string>& args, NetburnSettings& s) {
    // The vector borrows the strings' characters, so program and args must stay unchanged until
    // the parse is over. The program name fills the first slot, as in a real argv.
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    cli::Args cursor(int(argv.size()), argv.data());
    std::string said;
    const int status = cli::parse_switches(
        cli::Form::KEYWORDS, cursor, std::span<const Switch>(SWITCHES), SWITCH_TEXTS, said,
        [&](const Switch& sw, const cli::Given& given, cli::Args&) {
            return apply_switch(sw, given.value, program, s);
        });
    // Switch handlers print at once while the parser's own texts are collected, so a refusal
    // appears after the output of the switches before it.
    fputs(said.c_str(), stdout);
    return status;
}

std::unique_ptr<RomInterface> make_interface(int device_type, const NetburnSettings& s) {
    if (s.local) KORVA_FAIL(netburn_msg::ERR_LOCAL_DEVICE);
    const devaccess::DeviceInfo* device = devaccess::find_device(uint32_t(device_type));
    // A device type the catalog doesn't know is treated like one without a remote interface: both
    // leave the switch and fail below.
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
    // The loop runs over a copy of the active set, so it stays valid even if reporting a device
    // changes that set.
    for (uint64_t guid : GuidSet(rom.ActiveDevices())) {
        const std::string part = rom.PartName(guid);
        const int type = TypeOfPartName(part);
        // Type 0 passes: a device is refused only when its part name yields a type and that type
        // differs from the image's.
        if (type != 0 && type != image_type)
            rom.DeviceError(guid, format_text(netburn_msg::TXT_TYPE_MISMATCH, image_type, part.c_str()));
    }
}

}  // namespace

int netburn_main(const std::string& program, const std::vector<std::string>& args) {
    // An empty command line prints the same help as -h but returns 1 instead of 0.
    if (args.empty()) {
        print_help(program);
        return 1;
    }
    // Declared outside the try block because the catch still needs the json flag and the GUIDs
    // read so far.
    NetburnSettings s;
    try {
        const int parsed = parse(program, args, s);
        if (parsed != cli::GO_ON) return parsed;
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
        // The map is handed over by address. As image is declared before rom, it is destroyed
        // after it, and the pointer holds for rom's whole life.
        rom->SetAddressConvertor(&image.Map());
        rom->SetActiveDevices(s.guids);
        rom->Init(s.server);
        std::unique_ptr<BurnAlgorithm> burn = SelectBurnAlgorithm(*rom, image.DeviceType(), s.failsafe, s.check_only);
        // Has to stand before Burn, so that devices of another type are reported before the first
        // write.
        drop_foreign_devices(*rom, image.DeviceType());
        burn->Burn(image);
        BurnOutcome outcome;
        // The total is what the user asked for, and only requested GUIDs count as failed. So
        // failed can't exceed devices, and the subtraction for skipped can't wrap below zero.
        outcome.devices = s.guids.size();
        for (uint64_t guid : rom->FailedDevices())
            if (s.guids.count(guid)) outcome.failed.insert(guid);
        // A check burns nothing, so whatever didn't fail counts as skipped: 3 devices without a
        // failure give 3 skipped.
        if (s.check_only) outcome.skipped = outcome.devices - outcome.failed.size();
        fputs(SummaryLine(outcome, s.json ? SummaryForm::JSON : SummaryForm::TEXT).c_str(), stdout);
        return outcome.status();
    } catch (const korva::KorvaError& e) {
        printf(netburn_msg::BURN_FAILED_LINE, netburn_msg::BURN_FAILED_ALL, e.message().c_str());
        if (s.json) {
            BurnOutcome outcome;
            // Counts the GUIDs accepted before the failure: "-g 10,zz" stops at the second item
            // and reports 1 device.
            outcome.devices = s.guids.size();
            outcome.error = e.message();
            fputs(SummaryLine(outcome, SummaryForm::JSON).c_str(), stdout);
        }
        return 1;
    }
}
