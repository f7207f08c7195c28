/*
 * Damages the text of a newer firmware image, burns it in process into a pair of simulated
 * adapters or switches, and sorts each run by exit status and by what the devices hold afterwards.
 * Setup stores the good bytes of each device and the undamaged text in a Fabric per kind of
 * device. A run mutates the text, puts the good bytes back, calls the burner against a server
 * thread, then reads the devices again. The device files in the temporary directory are the state
 * that server, burner and checks share, so the directory and the devices must exist before the
 * server starts.
 */
#include "tests/netburn_mutation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>

#include "common/sleep.h"
#include "eeburn/device/eeprom_base.h"
#include "eeburn/image/eeprom_image.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/memory_source_test.h"
#include "fwburn/image/verify.h"
#include "netburn/netburn_run.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "tests/support/hca_img_file.h"
#include "tests/support/mutation_loop.h"
#include "tests/support/sim_dir.h"
#include "tests/support/switch_image_builder.h"
#include "tools/korvasim/korva_server.h"

using namespace fwburn;
using namespace eeburn;

namespace {

constexpr uint32_t SECTOR = 0x10000;
constexpr size_t MAX_FINDINGS = 10;
constexpr int DEVICES = 2;
constexpr uint64_t ADAPTER_BASE = 0x0002C90000001000;
constexpr uint64_t SWITCH_BASE = 0x0002C90000005000;
const uint8_t SWITCH_EEPROMS[] = {0x50, 0x51, 0x52, 0x53};
constexpr uint32_t EEPROM_SIZE = 0x8000;

// Devices of a kind are 0x100 apart, so the GUIDs from guid to guid + 3 of one do not run into the
// next: adapter 0 has 0x0002C90000001000 to ...1003 and adapter 1 starts at ...1100.
uint64_t adapter_guid(int i) { return ADAPTER_BASE + 0x100 * uint64_t(i); }
uint64_t switch_guid(int i) { return SWITCH_BASE + 0x100 * uint64_t(i); }

// Old and new adapter images share the device ID and PSID and differ in minor version and GUIDs:
// create_devices takes minor 2 as the good image and burns minor 5.
HcaImageRecipe adapter_recipe(uint16_t minor, uint64_t guid) {
    HcaImageRecipe r;
    r.sector_size = SECTOR;
    r.info = {info_format(), info_fw_version(1, minor, 0), info_device_id(23108), info_psid("VT_0000000001")};
    r.guids = {guid, guid + 1, guid + 2, guid + 3};
    return r;
}

// The version lands in the low bits of the first main code word, 0xA0A00001 for the good image and
// 0xA0A00002 for the new one, so the two have different contents.
SwitchImageRecipe switch_recipe(uint32_t version, uint64_t guid) {
    SwitchImageRecipe r;
    r.node_guid = guid;
    r.system_image_guid = guid + 3;
    r.main_code[0] = 0xA0A00000 | version;
    return r;
}

// The switch image as the image creator writes it for the remote burner:
// device type and map first, then both copies' blocks.
std::string switch_img_text(const SwitchImage& image) {
    // The leading newline makes the first line empty. mutate passes over it when it looks for a
    // byte or a number, but can still lose or double it.
    std::string text = "\nDEVICE_TYPE VT47396\n";
    for (const SwitchEeprom& e : image.eeproms) text += format_text("DEVMAP %x %02x\n", e.size, e.i2c_address);
    return text + switch_image_text(image, true);
}

// The simulated switch's EEPROMs as the EEPROM scan reads a switch.
class SimEeproms : public EepromBase {
public:
    // Holds a reference, so the device must outlive this object.
    explicit SimEeproms(sim::Device& d) : d_(d) {}
    // Appends to out instead of replacing it, and leaves it as it was on failure.
    bool read(uint8_t i2cAddress, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) override {
        const int index = d_.find_eeprom(i2cAddress);
        if (index < 0) return fail("no EEPROM %02x", i2cAddress);
        // The sum is taken in 64 bits because it could wrap in 32: offset 0xFFFFFFFF with size 2
        // would come out as 1 and pass.
        if (uint64_t(offset) + size > d_.config().eeproms[index].size) return fail("past the EEPROM's end");
        const uint8_t* bits = d_.eeprom(index);
        out.insert(out.end(), bits + offset, bits + offset + size);
        return true;
    }

private:
    sim::Device& d_;
};

// One of the mutations an interrupted or damaged file shows: a changed data
// byte, a file cut short, a line lost or doubled, a changed directive number.
std::string mutate(const std::string& text, std::mt19937& random, std::string& what) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const size_t n = lines.size();
    const size_t at = random() % n;
    switch (random() % 6) {
    case 0:
    case 1: {
        // A data byte of a block line: the most common damage.
        for (size_t tries = 0; tries < n; ++tries) {
            std::string& line = lines[(at + tries) % n];
            if (line.size() < 3 || line[0] != ' ') continue;
            // Counts three characters per byte, a blank and two digits: " 0a 1b 2c" has size 9, so
            // word is 1, 4 or 7. The random byte can equal the old one, and then the image is
            // still good.
            const size_t word = 1 + 3 * (random() % (line.size() / 3));
            line.replace(word, 2, format_text("%02x", unsigned(random() & 0xFF)));
            what = format_text("data byte on line %zu", (at + tries) % n + 1);
            break;
        }
        break;
    }
    case 2:
        // Keeps the lines before at, so at 0 leaves an empty file.
        lines.resize(at);
        what = format_text("cut after line %zu", at);
        break;
    case 3:
        lines.erase(lines.begin() + long(at));
        what = format_text("line %zu lost", at + 1);
        break;
    case 4:
        lines.insert(lines.begin() + long(at), lines[at]);
        what = format_text("line %zu doubled", at + 1);
        break;
    default: {
        // A number of a directive or a START line.
        for (size_t tries = 0; tries < n; ++tries) {
            std::string& line = lines[(at + tries) % n];
            if (line.empty() || line[0] == ' ' || line.rfind("END", 0) == 0) continue;
            const size_t space = line.rfind(' ');
            if (space == std::string::npos) continue;
            // Aims at the last word but one, or at the last if the line has a single blank.
            // "DEVMAP 8000 50" has blanks at 6 and 11, so from is 6 and "8000" is replaced. In
            // "DEVICE_TYPE VT47396" from equals space, the length below wraps to the largest
            // size_t, and replace cuts it to the rest of the line.
            const size_t from = line.rfind(' ', space - 1) == std::string::npos ? space : line.rfind(' ', space - 1);
            line.replace(from + 1, space - from - 1, format_text("%x", unsigned(random() % 0x40000)));
            what = format_text("number on line %zu", (at + tries) % n + 1);
            break;
        }
    }
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// What the runs need for one kind of device; good is indexed by the device number i.
struct Fabric {
    bool switches;
    std::vector<std::vector<uint8_t>> good;  // per device: flash, or the four EEPROMs back to back
    std::string image_text;
};

std::string device_name(bool sw, int i) { return (sw ? "sw" : "hca") + std::to_string(i); }

// Opens the device anew on each call to see what the last burn left. A device that does not open
// gives an empty vector, which differs from the good bytes and so counts as touched.
std::vector<uint8_t> device_bytes(bool sw, int i) {
    sim::Device d;
    if (!d.open(sim::device_file(device_name(sw, i)))) return {};
    if (!sw) return std::vector<uint8_t>(d.flash(), d.flash() + d.flash_size());
    std::vector<uint8_t> all;
    for (uint8_t a : SWITCH_EEPROMS) {
        const int index = d.find_eeprom(a);
        all.insert(all.end(), d.eeprom(index), d.eeprom(index) + EEPROM_SIZE);
    }
    return all;
}

// Resets a device by copying bytes into it directly, without the burner. bytes must be as long as
// what device_bytes returns: 0x400000 for a flash, 4 * 0x8000 = 0x20000 for a switch.
void set_device_bytes(bool sw, int i, const std::vector<uint8_t>& bytes) {
    sim::Device d;
    if (!d.open(sim::device_file(device_name(sw, i)))) return;
    d.power_on();
    if (!sw) {
        memcpy(d.flash(), bytes.data(), bytes.size());
        return;
    }
    // SWITCH_EEPROMS gives the same order as in device_bytes, whatever index the device uses: 0x52
    // is third, so its bytes start at 2 * 0x8000 = 0x10000.
    for (size_t e = 0; e < std::size(SWITCH_EEPROMS); ++e)
        memcpy(d.eeprom(d.find_eeprom(SWITCH_EEPROMS[e])), bytes.data() + e * EEPROM_SIZE, EEPROM_SIZE);
}

// Whether the device has a copy it boots: the adapter's flash passes the
// verify walk; one of the switch's two copies passes the EEPROM scan.
bool device_valid(bool sw, int i, bool& own_guids) {
    const std::vector<uint8_t> bytes = device_bytes(sw, i);
    own_guids = true;
    if (!sw) {
        MemorySource source(bytes, SECTOR);
        VerifyResult verified;
        LastError err;
        if (!verify_image(source, verified, err, VerifyOutput::silent())) return false;
        ImageInfo info;
        LastError ignored;
        read_image_record(source, info, ignored, MessageSink::silent());
        own_guids = info.info_read && info.guid_count >= 3 && info.guids[0] == adapter_guid(i);
        return true;
    }
    sim::Device d;
    if (!d.open(sim::device_file(device_name(sw, i)))) return false;
    // 0x50 and 0x52 are where the two copies start. The first copy that scans settles it, as a
    // switch with one good copy still boots.
    for (uint8_t copy : {SWITCH_EEPROMS[0], SWITCH_EEPROMS[2]}) {
        SimEeproms eeproms(d);
        EepromImage image;
        LastError err;
        if (scan(eeproms, copy, image, nullptr, false, err)) return true;
    }
    return false;
}

// Creates the device files but leaves them without the good images, which set_device_bytes writes
// later. On failure error is set and fabrics is unchanged.
bool create_devices(TempDir& dir, std::vector<Fabric>& fabrics, std::string& error) {
    RunOptions options;
    options.env = {"VTCR_SIM_DIR=" + dir.path()};
    for (int i = 0; i < DEVICES; ++i) {
        const RunResult a =
            run_program(bin_path("vtsim"), {"create", device_name(false, i), "--dev-id", "23108", "--flash", "amd-4m"},
                        options);
        const RunResult s = run_program(bin_path("vtsim"),
                                        {"create", device_name(true, i), "--dev-id", "47396", "--eeproms",
                                         "0x50:32K,0x51:32K,0x52:32K,0x53:32K", "--fx3", "0x50,0x52"},
                                        options);
        if (a.status != 0 || s.status != 0) {
            error = "vtsim create failed: " + a.out + a.err + s.out + s.err;
            return false;
        }
    }
    Fabric adapters{false, {}, {}};
    Fabric switches{true, {}, {}};
    for (int i = 0; i < DEVICES; ++i) {
        // The vector covers the whole 4 MB part, with 0xFF for erased flash after the image,
        // because a run compares the full flash with it.
        std::vector<uint8_t> flash(0x400000, 0xFF);
        const std::vector<uint8_t> old = build_hca_image(adapter_recipe(2, adapter_guid(i))).bytes;
        std::copy(old.begin(), old.end(), flash.begin());
        adapters.good.push_back(flash);
        std::vector<uint8_t> eeproms;
        for (const std::vector<uint8_t>& e : build_switch_image(switch_recipe(1, switch_guid(i))).eeprom_bytes(true))
            eeproms.insert(eeproms.end(), e.begin(), e.end());
        switches.good.push_back(eeproms);
    }
    const std::string path = dir.file("new.img");
    // These GUIDs belong to none of the devices, so an adapter that took them over from the image
    // fails the check in device_valid.
    write_hca_img(path, build_hca_image(adapter_recipe(5, 0x0002C90100000100)));
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    char block[4096];
    for (size_t got; (got = fread(block, 1, sizeof block, f)) > 0;) adapters.image_text.append(block, got);
    fclose(f);
    switches.image_text = switch_img_text(build_switch_image(switch_recipe(2, 0x0002C90100000500)));
    // The loop picks by run % 2, so even runs burn adapters and odd runs switches.
    fabrics = {adapters, switches};
    return true;
}

}  // namespace

// When the devices cannot be created or the server cannot listen, it returns with runs at 0 and
// the reason in findings, so callers must compare runs with what they asked for.
NetburnMutationCounts run_netburn_mutation_loop(const NetburnMutationOptions& options) {
    NetburnMutationCounts counts;
    TempDir dir;
    setenv("VTCR_SIM_DIR", dir.path().c_str(), 1);
    std::vector<Fabric> fabrics;
    std::string error;
    if (!create_devices(dir, fabrics, error)) {
        counts.findings.push_back(error);
        return counts;
    }
    VirtualClock clock;
    // The clock is a local variable, so each return from here on must uninstall it first.
    set_clock(&clock);
    std::vector<ServedDevice> served;
    for (int i = 0; i < DEVICES; ++i) {
        for (bool sw : {false, true}) {
            const uint64_t g = sw ? switch_guid(i) : adapter_guid(i);
            for (const Fabric& f : fabrics)
                if (f.switches == sw) set_device_bytes(sw, i, f.good[size_t(i)]);
            ServedDevice d;
            LastError err;
            parse_served_device(format_text("%s,node=0x%llx,sys=0x%llx", device_name(sw, i).c_str(),
                                            static_cast<unsigned long long>(g), static_cast<unsigned long long>(g + 3)),
                                d, err);
            if (!complete_served_device(d, err)) counts.findings.push_back("cannot serve: " + std::string(err.err()));
            served.push_back(d);
        }
    }
    KorvaServer server(served, ServerOptions{});
    if (!server.listen()) {
        counts.findings.push_back("cannot listen: " + std::string(server.err()));
        set_clock(nullptr);
        return counts;
    }
    std::thread serving([&] { server.serve(); });
    const std::string server_text = "IB:127.0.0.1:" + std::to_string(server.port());
    const std::string image_path = dir.file("mutated.img");

    std::mt19937 random(options.seed);
    for (int run = 0; run < options.runs; ++run) {
        const Fabric& fabric = fabrics[size_t(run % 2)];
        std::string what;
        write_text(image_path, mutate(fabric.image_text, random, what));
        std::string targets;
        for (int i = 0; i < DEVICES; ++i) {
            set_device_bytes(fabric.switches, i, fabric.good[size_t(i)]);
            const uint64_t g = fabric.switches ? switch_guid(i) : adapter_guid(i);
            // Builds a comma-separated list in hex without leading zeros, for adapters
            // "2c90000001000,2c90000001100".
            targets += format_text(i ? ",%llx" : "%llx", static_cast<unsigned long long>(g));
        }
        int status;
        {
            MutedOutput muted;
            status = netburn_main("netburn", {"-f", image_path, "-s", server_text, "-g", targets});
        }
        bool untouched = true, invalid = false, foreign = false;
        for (int i = 0; i < DEVICES; ++i) {
            // Both devices must match byte for byte; a single rewritten one makes the run count as
            // written.
            untouched = untouched && device_bytes(fabric.switches, i) == fabric.good[size_t(i)];
            bool own = true;
            if (!device_valid(fabric.switches, i, own)) {
                invalid = true;
                // Counts devices, while ok_invalid and failed_invalid count runs: two spoiled
                // adapters in one run add 2 here and 1 there.
                ++counts.devices_invalid;
            }
            foreign = foreign || !own;
        }
        ++counts.runs;
        // Each run falls into exactly one of these three, so they add up to runs. Exit 0 counts as
        // exit_ok even when no byte changed.
        if (status == 0) ++counts.exit_ok;
        else if (untouched) ++counts.refused;
        else ++counts.failed_written;
        if (invalid && status == 0) ++counts.ok_invalid;
        if (invalid && status != 0) ++counts.failed_invalid;
        if (foreign && status == 0) ++counts.ok_foreign_guids;
        // Foreign GUIDs are a finding only when the burner reported success. The limit applies to
        // the list, not to the counts.
        if ((invalid || (foreign && status == 0)) && counts.findings.size() < MAX_FINDINGS)
            counts.findings.push_back(format_text("run %d (%s, %s, seed %u): exit %d%s%s", run,
                                                  fabric.switches ? "switches" : "adapters", what.c_str(), options.seed,
                                                  status, invalid ? ", a device without a valid copy" : "",
                                                  foreign ? ", an adapter without its GUIDs" : ""));
    }
    // The thread uses server by reference and ends when serve returns, so stop comes before join,
    // and join before server is destroyed.
    server.stop();
    serving.join();
    set_clock(nullptr);
    return counts;
}

// Findings follow the counts, one to a line, each with the run number and seed needed to repeat
// it.
std::string format_netburn_counts(const NetburnMutationCounts& c) {
    std::string text = format_text(
        "runs: %d\nexit 0: %d\nrefused, devices untouched: %d\nfailed after writing: %d\n"
        "devices left without a valid copy: %d\nexit 0 with a device without a valid copy: %d\n"
        "exit 1 with a device without a valid copy: %d\nexit 0 with an adapter without its GUIDs: %d\n",
        c.runs, c.exit_ok, c.refused, c.failed_written, c.devices_invalid, c.ok_invalid, c.failed_invalid,
        c.ok_foreign_guids);
    for (const std::string& f : c.findings) text += "finding: " + f + "\n";
    return text;
}
