/*
 * Drives the real burner entry point against a simulated adapter and judges the outcome from the
 * flash contents, not from the exit status alone. The loop prepares one good flash and one update
 * image, then for each run mutates a copy of the update, restores the flash, burns, and verifies a
 * snapshot of what is left. The update carries other GUIDs than the board, so finding the board's
 * own afterwards shows that the burn preserved them. The counters and the first findings go back
 * to the caller, which can print them with format_counts.
 */
#include "tests/burn_mutation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "common/numbers.h"
#include "common/sleep.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/memory_source_test.h"
#include "fwburn/run.h"
#include "fwburn/image/verify.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "sim/sim_test_support.h"
#include "tests/support/hostile_images.h"
#include "tests/support/mutation_loop.h"
#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

// The images are built with this sector size and the flash snapshot is read back with it, so the
// two uses have to agree.
constexpr uint32_t SECTOR = 0x10000;
constexpr size_t MAX_FINDINGS = 10;
const std::vector<uint64_t> BOARD_GUIDS = {0x0002C90000001000, 0x0002C90000001001, 0x0002C90000001002,
                                           0x0002C90000001003};

HcaImageRecipe recipe(uint16_t minor, const std::vector<uint64_t>& guids) {
    HcaImageRecipe r;
    r.sector_size = SECTOR;
    r.info = {info_format(), info_fw_version(1, minor, 0), info_device_id(23108), info_psid("VT_0000000001")};
    r.guids = guids;
    return r;
}

sim::DeviceConfig amd_adapter() { return sim::testing::adapter_config(23108, "amd-4m"); }

// args is taken by value because argv points into its strings, which must stay alive and writable
// during the call.
int run_burner(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    MutedOutput muted;
    return run_fwburn(int(args.size()), argv.data());
}

// The board keeps its identity when the flash's image holds three or four GUIDs
// and they are the board's own (an image with three leaves out the last).
bool board_guids_kept(const ImageInfo& info) {
    // A record that could not be read counts as lost GUIDs, as does one with fewer than three.
    if (!info.info_read || info.guid_count < 3) return false;
    for (int i = 0; i < info.guid_count; ++i)
        if (info.guids[i] != BOARD_GUIDS[size_t(i)]) return false;
    return true;
}

}  // namespace

MutationCounts run_mutation_loop(const MutationLoopOptions& options) {
    MutationCounts counts;
    TempDir dir;
    setenv("VTCR_SIM_DIR", dir.path().c_str(), 1);
    VirtualClock clock;
    // The clock is a local, so each way out of this function resets the pointer before the object
    // goes away.
    set_clock(&clock);

    sim::Device device;
    if (!device.create(sim::device_file("hca"), amd_adapter())) {
        counts.findings.push_back("cannot create the simulated adapter: " + device.err_text());
        set_clock(nullptr);
        return counts;
    }
    // Bytes beyond the installed image stay 0xFF, the erased state of flash. The image must fit in
    // the device.
    std::vector<uint8_t> good_flash(device.flash_size(), 0xFF);
    const std::vector<uint8_t> installed = build_hca_image(recipe(1, BOARD_GUIDS)).bytes;
    std::copy(installed.begin(), installed.end(), good_flash.begin());
    const HcaImage update = build_hca_image(recipe(2, {0x0002C90100000002, 0x0002C90100000102, 0x0002C90100000202,
                                                       0x0002C90100000302}));
    const std::string image_path = dir.file("mutated.bin");
    // Picked by run % 4. The command line already has -s, so the first two entries just repeat it.
    const char* const modes[] = {"-s", "-s", "-dual_image", "-nofs"};

    // The generator runs on from one run to the next, so reproducing run 7 means starting at run 0
    // with the same seed.
    std::mt19937 random(options.seed);
    for (int run = 0; run < options.runs; ++run) {
        // A fresh copy keeps mutations from piling up across runs.
        HcaImage image = update;
        mutate_hca_image(image, random, random() % 2 == 0);
        write_file(image_path, image.bytes);
        memcpy(device.flash(), good_flash.data(), good_flash.size());
        device.power_on();

        const char* mode = modes[run % 4];
        const int status = run_burner({"fwburn", "-d", "hca", "-i", image_path, "-y", "-s", mode, "burn"});
        // The checks below work on this snapshot of the flash.
        const std::vector<uint8_t> flash(device.flash(), device.flash() + device.flash_size());

        MemorySource source(flash, SECTOR);
        VerifyResult verified;
        LastError err;
        const bool verifies = verify_image(source, verified, err, VerifyOutput::silent());
        ImageInfo info;
        LastError ignored;
        // The result can be ignored because board_guids_kept looks at info_read.
        read_image_record(source, info, ignored, MessageSink::silent());
        const bool kept = board_guids_kept(info);
        uint32_t semaphore = 0;
        device.peek(cr::SEMAPHORE, semaphore);

        ++counts.runs;
        // Each run lands in exactly one of these three counters, so they add up to runs. A failed
        // burn counts as refused when not a single flash byte changed.
        if (status == 0) ++counts.exit_ok;
        else if (flash == good_flash) ++counts.refused;
        else ++counts.failed_written;
        if (verifies) ++counts.flash_verifies;
        if (kept) ++counts.guids_kept;
        const bool unbootable = status == 0 && !verifies;
        if (unbootable) ++counts.ok_unbootable;
        if (!kept) ++counts.guids_lost;
        if (semaphore != 0) {
            ++counts.semaphore_held;
            // Released by hand so that one leak is not counted again in the next run.
            device.poke(cr::SEMAPHORE, 0);
        }
        // Past the limit the counters still grow; only the texts stop.
        if ((unbootable || !kept || semaphore != 0) && counts.findings.size() < MAX_FINDINGS)
            counts.findings.push_back(format_text("run %d (%s, seed %u): exit %d, flash %s, GUIDs %s%s", run, mode,
                                                  options.seed, status, verifies ? "verifies" : "does not verify",
                                                  kept ? "kept" : "lost", semaphore ? ", semaphore held" : ""));
    }
    set_clock(nullptr);
    return counts;
}

// The arguments must stay in the order of the labels, since they are all plain ints and a swap
// would go unnoticed.
std::string format_counts(const MutationCounts& c) {
    std::string text = format_text(
        "runs: %d\nexit 0: %d\nrefused, flash untouched: %d\nfailed after writing: %d\nflash verifies: %d\n"
        "board GUIDs kept: %d\nexit 0 with a flash that does not verify: %d\nboard GUIDs lost: %d\n"
        "semaphore left held: %d\n",
        c.runs, c.exit_ok, c.refused, c.failed_written, c.flash_verifies, c.guids_kept, c.ok_unbootable, c.guids_lost,
        c.semaphore_held);
    for (const std::string& f : c.findings) text += "finding: " + f + "\n";
    return text;
}
