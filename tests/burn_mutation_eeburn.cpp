/*
 * Runs the switch burner over simulated boards with mutated image files, some burns without
 * failsafe and some with the power cut partway. Each run restores a board's good EEPROM bits,
 * burns, powers the device up again and scans the primary and secondary copies as a boot would
 * find them. A copy counts as the new image when it scans as valid and its first main code word is
 * the one the run put into the file. Exit status, copy state and node GUID together decide which
 * counters rise and whether a finding is recorded.
 */
#include "tests/burn_mutation_eeburn.h"

#include <cstdlib>
#include <cstring>
#include <random>

#include "common/be_words.h"
#include "common/last_error.h"
#include "common/sleep.h"
#include "eeburn/device/eeprom.h"
#include "eeburn/image/eeprom_image.h"
#include "eeburn/run.h"
#include "tests/support/mutation_loop.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "sim/sim_test_support.h"
#include "tests/burn_mutation.h"
#include "tests/support/sim_dir.h"
#include "tests/support/switch_image_builder.h"

using namespace eeburn;

namespace {

constexpr size_t MAX_FINDINGS = 10;
// Update images draw their GUIDs from 0x0002C90100000000 upwards, so this value on a board after a
// burn came from the board.
constexpr uint64_t BOARD_NODE_GUID = 0x0002C90000002000;
constexpr uint32_t BOOT_TABLE_AT = 48;  // PLL area, load address, N
constexpr int MAX_CUT_AFTER = 80;  // EEPROM page writes: about what a small image's failsafe burn takes

// A switch as the campaign burns it: its EEPROMs, where its FX3 chip says the
// copies start, and the good EEPROM bits every run starts from.
struct Board {
    std::string name;
    std::vector<SwitchEeprom> eeproms;
    uint32_t fx3;
    // I2C addresses of the EEPROMs where the two copies begin, which boot_copy is given to scan.
    uint8_t primary, secondary;
    // One buffer per EEPROM, in the order of eeproms; restore and same_bits use the same index for
    // the device's EEPROM.
    std::vector<std::vector<uint8_t>> good;
};

SwitchImageRecipe recipe(const std::vector<SwitchEeprom>& eeproms, uint64_t node_guid, uint32_t code_words) {
    SwitchImageRecipe r;
    r.eeproms = eeproms;
    r.node_guid = node_guid;
    r.main_code.assign(code_words, 0xC0DEC0DE);
    return r;
}

// Creates the device file and works out the good bits, but does not write them: restore does that
// at the start of each run. On failure the reason goes into the findings.
bool create_board(Board& b, SwitchMutationCounts& counts) {
    sim::DeviceConfig c = sim::testing::switch_config({}, b.fx3);
    for (const SwitchEeprom& e : b.eeproms) sim::testing::add_eeprom(c, e.i2c_address, e.size);
    sim::Device d;
    if (!d.create(sim::device_file(b.name), c)) {
        counts.findings.push_back("cannot create the simulated switch: " + d.err_text());
        return false;
    }
    b.good = build_switch_image(recipe(b.eeproms, BOARD_NODE_GUID, 4)).eeprom_bytes(true);
    return true;
}

// Whatever an earlier run burned is overwritten, so runs do not depend on each other's results.
// Each simulated EEPROM must be at least as large as its good buffer.
void restore(sim::Device& d, const Board& b) {
    d.power_on();
    for (size_t i = 0; i < b.good.size(); ++i) memcpy(d.eeprom(int(i)), b.good[i].data(), b.good[i].size());
}

// One differing byte is enough to count a failed burn as having written.
bool same_bits(sim::Device& d, const Board& b) {
    for (size_t i = 0; i < b.good.size(); ++i)
        if (memcmp(d.eeprom(int(i)), b.good[i].data(), b.good[i].size()) != 0) return false;
    return true;
}

// What the switch finds when it boots the copy in the EEPROM at address a.
struct Copy {
    bool valid = false;
    uint64_t node_guid = 0;
    uint32_t code = 0;  // the main code's first word: which image it is
};

// The first main code word of a copy, 0 without main code.
uint32_t code_word(const std::vector<uint8_t>& section) { return section.size() >= 16 ? get_be32(&section[12]) : 0; }

// Reads the board through the burner's own EEPROM access and scan. A device that does not open
// gives the default copy, which is not valid.
Copy boot_copy(const Board& b, uint8_t a) {
    Copy copy;
    Eeprom e;
    if (!e.open(b.name.c_str())) return copy;
    EepromImage image;
    LastError err;
    copy.valid = scan(e, a, image, nullptr, false, err);
    // The first nonzero code word wins. It is collected even when the scan failed, so callers must
    // test valid along with code.
    for (const EepromSection& sec : image.sections)
        if (sec.type == 97 && copy.code == 0) copy.code = code_word(sec.bytes);
    if (copy.valid && getSpecialFields(image, err)) {
        // Field 5 is the node GUID, stored as two big-endian words, high half first. If it is
        // missing, node_guid stays 0 and compares as lost.
        const auto f = image.fields.find(5);
        if (f != image.fields.end() && f->second.bytes.size() == 8)
            copy.node_guid = (uint64_t(get_be32(f->second.bytes.data())) << 32) | get_be32(f->second.bytes.data() + 4);
    }
    return copy;
}

// The section of the copy that holds a byte.
const SwitchPlaced* section_at(const SwitchImage& image, uint32_t at) {
    // The range is half open: for a section at 40 of size 48, byte 87 belongs to it and byte 88 to
    // the next one. Null means that no section covers the byte.
    for (const SwitchPlaced& s : image.sections)
        if (at >= s.at && at < s.at + s.size) return &s;
    return nullptr;
}

// The last kind leaves the image as it is: power cuts need burns that go through.
const char* const MUTATIONS[] = {"word",     "resealed word", "lying table",    "blocks elsewhere", "long image",
                                 "cut file", "device type",   "section length", "none"};
// The index into MUTATIONS is also the case number in mutated_text, so a new kind must keep the
// two in step.
constexpr int MUTATION_KINDS = sizeof MUTATIONS / sizeof MUTATIONS[0];

// One mutated image file's text for a board; the mutation's name goes to
// what, and the first main code word the image carries after it to code.
std::string mutated_text(const Board& b, int run, std::mt19937& random, const char*& what, uint32_t& code) {
    // Every draw moves the shared generator on, so adding or removing one changes all later
    // mutations for a given seed.
    const int kind = int(random() % MUTATION_KINDS);
    what = MUTATIONS[kind];
    // A long image gets 0x1000 to 0x3FFF code words, which is 16 KB to just under 64 KB, so many
    // do not fit in one 32 KB EEPROM. The other kinds get 4 to 67 words.
    const uint32_t code_words = kind == 4 ? 0x1000 + uint32_t(random() % 0x3000) : 4 + uint32_t(random() % 64);
    SwitchImageRecipe r = recipe(b.eeproms, 0x0002C90100000000 + random() % 0x1000, code_words);
    // Each run's image is its own, down to the PLL words: a copy left half old shows.
    r.main_code[0] = 0xC0DE0000 + uint32_t(run);
    r.pll[0] = uint32_t(random());
    SwitchImage image = build_switch_image(r);
    const uint32_t words = uint32_t(image.bytes.size() / 4);
    std::string prefix;
    switch (kind) {
    case 0:
    case 1: {
        // Multiplying by 4 keeps the offset on a word boundary anywhere in the image.
        const uint32_t at = 4 * (random() % words);
        // Half the time one bit flips, otherwise the whole word is replaced.
        image.set_word(at, random() % 2 ? image.word(at) ^ (1u << (random() % 32)) : uint32_t(random()));
        const SwitchPlaced* s = section_at(image, at);
        // With a fresh CRC the damage gets past the checksum and meets the checks behind it; kind
        // 0 leaves the old CRC in place. The PLL area, type 200, has no CRC, and s is null when
        // the word lies in no section.
        if (kind == 1 && s && s->type != 200) image.reseal(*s);
        break;
    }
    case 2: {
        static const uint32_t ADDRESSES[] = {0x50, 0x51, 0x52, 0x53, 0x54, 0x57, 0x00, 0x7F, 0xD0};
        static const uint32_t SIZES[] = {0, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0xFFFFFF};
        const uint32_t entry = random() % 8;
        // Entry 2, for example, lies at 48 + 8 = 56, and address 0x51 with size 0x4000 makes the
        // word 0x51004000.
        image.set_word(BOOT_TABLE_AT + 4 * entry, (ADDRESSES[random() % 9] << 24) | SIZES[random() % 7]);
        // Resealing the boot section makes the false table arrive with a matching CRC.
        image.reseal(image.find(201));
        break;
    }
    case 3: {
        // The blocks are laid out by another table than the one the boot section carries.
        SwitchEeprom& e = image.eeproms[random() % image.eeproms.size()];
        // Either draw can give the value the EEPROM already has, and then the file stays
        // consistent.
        if (random() % 2) e.i2c_address = 0x50 + random() % 8;
        else e.size = 0x2000u << (random() % 4);
        break;
    }
    case 6: {
        static const char* const TYPES[] = {"VT43132", "VT47396", "VT23108", "VT4739"};
        prefix = std::string("DEVICE_TYPE ") + TYPES[random() % 4] + "\n";
        break;
    }
    case 7: {
        // Skips the PLL area and BOOT at the front, which have no chained header word at offset 4.
        // The image needs at least one section after them.
        const SwitchPlaced& s = image.sections[2 + random() % (image.sections.size() - 2)];
        const uint32_t header = image.word(s.at + 4);
        // Raises the length by 1 to 3 words, so a length of 5 becomes 6, 7 or 8. Masking keeps a
        // carry out of the type byte.
        image.set_word(s.at + 4, (header & 0xFFFF0000) | ((header + 1 + random() % 3) & 0xFFFF));
        image.reseal(s);
        break;
    }
    default: break;
    }
    const SwitchPlaced& main_code = image.find(97);
    // Read after the mutation, so if that very word was hit, the expected value is the changed
    // one. It follows the GEO word, the header word and one payload word.
    code = image.word(main_code.at + 12);
    std::string text = prefix + switch_image_text(image, true);
    // The new length is below the old one and can be 0, and the cut may fall in the middle of a
    // line.
    if (kind == 5) text.resize(random() % text.size());
    return text;
}

// argv points into the strings of args, so the by-value parameter keeps them alive and writable
// until the burner returns.
int run_burner(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    MutedOutput muted;
    return run_eeburn(int(args.size()), argv.data());
}

}  // namespace

SwitchMutationCounts run_switch_mutation_loop(const SwitchMutationOptions& options) {
    SwitchMutationCounts counts;
    TempDir dir;
    setenv("VTCR_SIM_DIR", dir.path().c_str(), 1);
    VirtualClock clock;
    // Both the early return below and the normal end must reset this pointer, as the clock is a
    // local.
    set_clock(&clock);

    // Four EEPROMs with the secondary copy in the third; two with it in the
    // second; four with it in the second, where a long copy runs into it.
    Board boards[] = {
        {"sw4", {{0x50, 0x8000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x53, 0x8000}}, 0x00015000, 0x50, 0x52, {}},
        {"sw2", {{0x50, 0x8000}, {0x51, 0x8000}}, 0x04005000, 0x50, 0x51, {}},
        {"sw4b", {{0x50, 0x8000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x53, 0x8000}}, 0x04005000, 0x50, 0x51, {}},
    };
    constexpr int BOARDS = sizeof boards / sizeof boards[0];
    // All boards exist before the first run; if one cannot be created, the function returns with
    // runs still 0 and the reason in findings.
    for (Board& b : boards)
        if (!create_board(b, counts)) {
            set_clock(nullptr);
            return counts;
        }
    const std::string image_path = dir.file("mutated.img");

    std::mt19937 random(options.seed);
    for (int run = 0; run < options.runs; ++run) {
        const Board& b = boards[random() % BOARDS];
        // Three in four burns are failsafe, and independently one in three has a power cut armed.
        const bool failsafe = random() % 4 != 0;
        const bool cut = random() % 3 == 0;
        const int64_t cut_after = int64_t(random() % MAX_CUT_AFTER);
        const char* what = "";
        uint32_t code = 0;
        write_text(image_path, mutated_text(b, run, random, what, code));

        sim::Device device;
        if (!device.open(sim::device_file(b.name))) {
            counts.findings.push_back("cannot open the simulated switch: " + device.err_text());
            // Leaves the loop rather than the function, so the clock is still reset and the counts
            // so far are returned.
            break;
        }
        restore(device, b);
        if (cut) device.arm_power_cut(cut_after);
        std::vector<std::string> args = {"eeburn", "-d", b.name, "-i", image_path, "-y"};
        if (!failsafe) args.push_back("-nofs");
        args.push_back("burn");
        const int status = run_burner(args);
        // Must be read before power_on, which would hide the cut. An armed cut does not strike if
        // the burn ends in fewer writes, so power_cuts can be lower than the number armed.
        const bool struck = !device.powered();
        device.power_on();

        const Copy primary = boot_copy(b, b.primary), secondary = boot_copy(b, b.secondary);
        ++counts.runs;
        if (struck) ++counts.power_cuts;
        // Exactly one of these three counters rises per run, whether or not the power was cut.
        if (status == 0) ++counts.exit_ok;
        else if (same_bits(device, b)) ++counts.refused;
        else ++counts.failed_written;
        const bool none = !primary.valid && !secondary.valid;
        const bool ok_none = status == 0 && none;
        const auto is_new = [&](const Copy& c) { return c.valid && c.code == code; };
        // An exit of 0 promises the new image in both copies for a failsafe burn, but only in the
        // primary with -nofs.
        const bool ok_bad = status == 0 && (failsafe ? !(is_new(primary) && is_new(secondary)) : !is_new(primary));
        const bool lost = failsafe && none;
        // The primary is preferred when both copies are valid, and its node GUID is the one
        // compared.
        const Copy& booted = primary.valid ? primary : secondary;
        const bool fields = status == 0 && failsafe && booted.valid && booted.node_guid != BOARD_NODE_GUID;
        // The flags are bools, so each adds 0 or 1. One run can raise several: a failsafe exit 0
        // with no valid copy counts as ok_none, ok_bad and lost.
        counts.ok_without_valid_copy += ok_none;
        counts.ok_with_bad_copy += ok_bad;
        counts.failsafe_lost += lost;
        counts.fields_lost += fields;
        // A run gives one finding however many flags are set. The cut text comes from a temporary
        // string, whose c_str() stays valid until the whole call has finished.
        if ((ok_none || ok_bad || lost || fields) && counts.findings.size() < MAX_FINDINGS)
            counts.findings.push_back(format_text(
                "run %d (seed %u, %s, %s, %s%s): exit %d, primary %s, secondary %s%s", run, options.seed,
                b.name.c_str(), what, failsafe ? "failsafe" : "-nofs",
                cut ? format_text(", cut after %lld writes", (long long)cut_after).c_str() : "", status,
                primary.valid ? "boots" : "does not boot", secondary.valid ? "boots" : "does not boot",
                fields ? ", board GUID lost" : ""));
    }
    set_clock(nullptr);
    return counts;
}

// The order of the arguments has to follow the labels, as the compiler cannot tell one int counter
// from another.
std::string format_switch_counts(const SwitchMutationCounts& c) {
    std::string text = format_text(
        "runs: %d\npower cuts that struck: %d\nexit 0: %d\nrefused, EEPROMs untouched: %d\n"
        "failed after writing: %d\nexit 0 with no copy the switch boots: %d\n"
        "exit 0 with a written copy the switch does not boot as the new image: %d\nfailsafe runs that left no bootable copy: %d\n"
        "exit 0 and the board's node GUID lost: %d\n",
        c.runs, c.power_cuts, c.exit_ok, c.refused, c.failed_written, c.ok_without_valid_copy, c.ok_with_bad_copy,
        c.failsafe_lost, c.fields_lost);
    for (const std::string& f : c.findings) text += "finding: " + f + "\n";
    return text;
}
