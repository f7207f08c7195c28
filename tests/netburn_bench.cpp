// Burning one image into many adapters in one run against burning it into one:
// the server works on the devices of a request at the same time, so the run
// should take about as long for 64 devices as for one. Real time, real flash
// waits; the baseline is the one-device run of the same process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <unistd.h>

#include "netburn/burn_algorithm.h"
#include "netburn/fw_image.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "tests/support/hca_img_file.h"
#include "tests/support/sim_dir.h"
#include "tools/korvasim/korva_server.h"

namespace {

constexpr int MAX_DEVICES = 64;
constexpr uint64_t BASE = 0x0002c90000100000;

struct Fabric {
    TempDir dir;
    std::vector<uint8_t> old_image;
    std::string image_path;
    double one_device_seconds = 0;

    Fabric() {
        setenv("VTCR_SIM_DIR", dir.path().c_str(), 1);
        image_path = dir.file("new.img");
        HcaImageRecipe recipe;
        recipe.info = {info_format(), info_fw_version(2, 5, 0), info_device_id(23108), info_psid("VT_0000000001")};
        write_hca_img(image_path, build_hca_image(recipe));
        old_image = build_hca_image().bytes;
        RunOptions options;
        options.env = {"VTCR_SIM_DIR=" + dir.path()};
        for (int i = 0; i < MAX_DEVICES; ++i)
            run_program(bin_path("vtsim"), {"create", name(i), "--dev-id", "23108", "--flash", "amd-4m"}, options);
    }
    static std::string name(int i) { return "hca" + std::to_string(i); }
    // Every device back to the old image with its own GUIDs.
    void reset(int count) {
        for (int i = 0; i < count; ++i) {
            sim::Device d;
            d.open(sim::device_file(name(i)));
            HcaImageRecipe recipe;
            const uint64_t g = BASE + 0x100 * uint64_t(i);
            recipe.guids = {g, g + 1, g + 2, g + 3};
            const std::vector<uint8_t> bytes = build_hca_image(recipe).bytes;
            memset(d.flash(), 0xFF, d.flash_size());
            memcpy(d.flash(), bytes.data(), bytes.size());
        }
    }
};

std::map<int, double> seconds;

Fabric& fabric() {
    static Fabric f;
    return f;
}

void BM_BurnAdapters(benchmark::State& state) {
    const int count = int(state.range(0));
    Fabric& f = fabric();
    std::vector<ServedDevice> served;
    for (int i = 0; i < count; ++i) {
        ServedDevice d;
        LastError err;
        parse_served_device(Fabric::name(i), d, err);
        served.push_back(d);
    }
    long requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset(count);
        for (ServedDevice& d : served) {
            LastError err;
            complete_served_device(d, err);
        }
        ServerOptions options;
        options.multi_max = MAX_DEVICES;
        KorvaServer server(served, options);
        server.listen();
        std::thread serving([&] { server.serve(); });
        state.ResumeTiming();

        FwImage image;
        image.Open(f.image_path);
        RemoteFlashInterface rom(5);
        rom.SetAddressConvertor(&image.Map());
        GuidSet guids;
        for (const ServedDevice& d : served) guids.insert(d.node_guid);
        rom.SetActiveDevices(guids);
        // The burn's progress lines would drown the report.
        fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        const auto start = std::chrono::steady_clock::now();
        rom.Init("IB:127.0.0.1:" + std::to_string(server.port()));
        VT23108FailsafeBurn(rom).Burn(image);
        fflush(stdout);
        seconds[count] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dup2(saved, 1);
        close(saved);
        close(null);

        state.PauseTiming();
        rom.Close();
        server.stop();
        serving.join();
        requests = server.requests();
        state.ResumeTiming();
    }
    state.counters["requests"] = double(requests);
    state.counters["requests_per_device"] = double(requests) / count;
}

}  // namespace

BENCHMARK(BM_BurnAdapters)->Arg(1)->Arg(MAX_DEVICES)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (seconds.count(1) && seconds.count(MAX_DEVICES))
        printf("burn of %d adapters / burn of 1 adapter: %.2f (%.2f s / %.2f s)\n", MAX_DEVICES,
               seconds[MAX_DEVICES] / seconds[1], seconds[MAX_DEVICES], seconds[1]);
    benchmark::Shutdown();
    return 0;
}
