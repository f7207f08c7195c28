// A fabric of hundreds of devices burnt through the simulated fabric server in
// one netburn run per image. It is a program of its own so that it carries its
// own label and time limit in the suite.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "sim/device.h"
#include "sim/sim_dir.h"
#include "tests/support/hca_img_file.h"
#include "tests/support/example_images.h"
#include "tests/support/korva_test_support.h"
#include "tests/support/sim_dir.h"

namespace {

using NetburnFabricScale = ExampleImageTest;

// Runs check(i) for i from 0 to count on a few threads: each check runs a
// program, and hundreds of them one after another would take minutes.
void for_each_parallel(int count, const std::function<void(int)>& check) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back([&] {
            for (int i; (i = next++) < count;) check(i);
        });
    for (std::thread& t : threads) t.join();
}

// A fabric of 256 adapters and 8 switches behind one server whose multi-device
// limit is 50, two adapters in the middle failing: one netburn run per image.
// Every other device ends on the new image with its own identity, the failed
// ones keep booting their old one, and the adapters' run says that two failed.
TEST_F(NetburnFabricScale, AFabricOfHundredsBurntWithTwoDevicesFailing) {
    constexpr int ADAPTERS = 256, SWITCHES = 8;
    const std::set<int> failing = {100, 200};
    auto adapter = [](int i) { return "hca" + std::to_string(i); };
    auto adapter_guid = [](int i) { return 0x0002c90000100000 + 0x100 * uint64_t(i); };
    auto switch_name = [](int i) { return "sw" + std::to_string(i); };
    auto switch_guid = [](int i) { return 0x0002c90010000000 + 0x100 * uint64_t(i); };
    auto hex = [](uint64_t g) { return format_text("%016llx", static_cast<unsigned long long>(g)); };

    // One blank adapter made by vtsim, copied for the others: each then gets
    // an old image with its own GUIDs and VSD.
    vtsim({"create", "blank", "--dev-id", "23108", "--flash", "amd-1m"});
    std::vector<std::string> served;
    std::string adapter_targets, switch_targets;
    for (int i = 0; i < ADAPTERS; ++i) {
        ASSERT_TRUE(std::filesystem::copy_file(sim::device_file("blank"), sim::device_file(adapter(i))));
        HcaImageRecipe recipe;
        const uint64_t g = adapter_guid(i);
        recipe.guids = {g, g + 1, g + 2, g + 3};
        recipe.vsd = "VSD of " + adapter(i);
        const std::vector<uint8_t> old = build_hca_image(recipe).bytes;
        sim::Device d;
        ASSERT_TRUE(d.open(sim::device_file(adapter(i)))) << d.err();
        std::copy(old.begin(), old.end(), d.flash());
        served.push_back(adapter(i));
        adapter_targets += (i ? "," : "") + hex(g);
    }
    HcaImageRecipe next;
    next.info = {info_format(), info_fw_version(2, 5, 0), info_device_id(23108), info_psid("VT_0000000001")};
    ASSERT_TRUE(write_hca_img(file("hca.img"), build_hca_image(next)));

    ASSERT_EQ(fwgen("vt47396_switch", file("sw-1.2.img")).status, 0);
    ASSERT_EQ(fwgen("vt47396_switch", file("sw-1.3.img"), {"-FWInfo.FW_VER_MINOR", "3", "-PSID.PSID", "VT_SW_0000002"})
                  .status,
              0);
    for (int i = 0; i < SWITCHES; ++i) {
        vtsim({"create", switch_name(i), "--dev-id", "47396", "--eeproms", "0x50:32K,0x51:32K,0x52:32K,0x53:32K",
               "--fx3", "0x50,0x52"});
        // A plain burn fills the first copy with the switch's identity; a failsafe one the second as well.
        const RunResult r = run("eeburn", {"-d", switch_name(i), "-i", file("sw-1.2.img"), "-nofs", "-y", "-guid",
                                           "0x" + hex(switch_guid(i)), "-sysguid", "0x" + hex(switch_guid(i) + 3),
                                           "-bsn", format_text("VT12345R01010100-%03d", i), "burn"});
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_EQ(run("eeburn", {"-d", switch_name(i), "-i", file("sw-1.2.img"), "burn"}).status, 0);
        served.push_back(switch_name(i));
        switch_targets += (i ? "," : "") + hex(switch_guid(i));
    }

    RunResult adapters, switches;
    {
        ServerOptions options;
        options.multi_max = 50;
        for (int i : failing) options.fail_devices.push_back(adapter(i));
        InProcessKorva korva(served, options);
        adapters = run("netburn", {"-f", file("hca.img"), "-s", korva.text(), "-g", adapter_targets});
        switches = run("netburn", {"-f", file("sw-1.3.img"), "-s", korva.text(), "-g", switch_targets});
    }
    EXPECT_EQ(adapters.status, 1) << adapters.out;
    for (int i : failing)
        EXPECT_NE(adapters.out.find("\r-E- BURN FAILED:0x" + hex(adapter_guid(i)) + ":Injected failure\n"),
                  std::string::npos)
            << adapters.out;
    EXPECT_TRUE(adapters.out.ends_with("-E- BURN FAILED ON 2 OF 256 DEVICES\n")) << adapters.out;
    EXPECT_EQ(switches.status, 0) << switches.out;
    EXPECT_TRUE(switches.out.ends_with("-I- BURN SUCCEEDED\n")) << switches.out;

    for_each_parallel(ADAPTERS, [&](int i) {
        SCOPED_TRACE(adapter(i));
        const RunResult q = run("fwburn", {"-d", adapter(i), "query"});
        EXPECT_EQ(q.status, 0) << q.out;
        const uint64_t g = adapter_guid(i);
        EXPECT_NE(q.out.find(failing.count(i) ? "FW Version:      1.2.3\n" : "FW Version:      2.5.0\n"),
                  std::string::npos)
            << q.out;
        EXPECT_NE(q.out.find("GUIDs:           " + hex(g) + " " + hex(g + 1) + " " + hex(g + 2) + " " + hex(g + 3)),
                  std::string::npos)
            << q.out;
        EXPECT_NE(q.out.find("VSD:             VSD of " + adapter(i) + "\n"), std::string::npos) << q.out;
        if (failing.count(i)) {
            EXPECT_EQ(run("fwburn", {"-d", adapter(i), "verify"}).status, 0);
        }
    });
    for_each_parallel(SWITCHES, [&](int i) {
        const RunResult q = run("eeburn", {"-d", switch_name(i), "query"});
        EXPECT_EQ(q.status, 0) << q.out;
        EXPECT_EQ(q.out, "\nQuery:\n"
                         "  Node GUID              0x" + hex(switch_guid(i)) + "\n"
                         "  System Image GUID      0x" + hex(switch_guid(i) + 3) + "\n"
                         "  Node Description       Example switch\n" +
                         format_text("  Board Serial Number    VT12345R01010100-%03d\n", i) +
                         "  PSID                   VT_SW_0000002\n");
        EXPECT_EQ(run("eeburn", {"-d", switch_name(i), "verify"}).status, 0);
    });
}

}  // namespace
