// 4 MB burnt through the wb command on a simulated parallel (amd-4m) and serial
// (spi-4m) flash: wall time and CR-space accesses per byte, against reading the
// same 4 MB back (the raw read speed of the same flash) measured in the same run.
//
// Erase waits run on a virtual clock, so the figures show the driver and the
// gateway traffic rather than the fixed 200 ms per sector erase poll; the
// virtual time those waits would take is reported as erase_wait_s.
//
// Needs the vtsim program of the same build (it creates the devices).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/sleep.h"
#include "fwburn/command_context.h"
#include "fwburn/flash_commands.h"
#include "fwburn/flash/flash_kinds.h"
#include "tests/support/sim_dir.h"
#include "vtcr/backend.h"

using namespace fwburn;

namespace {

constexpr uint32_t SIZE = 4u << 20;

// Counts every CR-space access that reaches the device.
class CountingBackend : public vtcr::Backend {
public:
    explicit CountingBackend(vtcr::Backend* inner) : inner_(inner) {}
    int kind() const override { return inner_->kind(); }
    int remote_link() const override { return inner_->remote_link(); }
    int read4(uint8_t slave, uint32_t offset, uint32_t& value) override {
        ++accesses;
        return inner_->read4(slave, offset, value);
    }
    int write4(uint8_t slave, uint32_t offset, uint32_t value) override {
        ++accesses;
        return inner_->write4(slave, offset, value);
    }
    int read_bytes(uint8_t slave, uint32_t offset, uint8_t* buffer, int length) override {
        return inner_->read_bytes(slave, offset, buffer, length);
    }
    int write_bytes(uint8_t slave, uint32_t offset, const uint8_t* buffer, int length) override {
        return inner_->write_bytes(slave, offset, buffer, length);
    }
    static inline uint64_t accesses = 0;

private:
    std::unique_ptr<vtcr::Backend> inner_;
};

struct Bench {
    TempDir dir;
    std::string image;
    Bench() {
        setenv("VTCR_SIM_DIR", dir.path().c_str(), 1);
        const std::vector<std::vector<std::string>> creates = {
            {"create", "amd", "--dev-id", "23108", "--flash", "amd-4m"},
            {"create", "spi", "--dev-id", "25204", "--flash", "spi-4m", "--flash-type", "spi"},
        };
        for (const auto& args : creates) {
            const RunResult r = run_program(bin_path("vtsim"), args);
            if (r.status != 0) {
                fprintf(stderr, "vtsim failed (build the vtsim target first): %s%s\n", r.out.c_str(), r.err.c_str());
                exit(1);
            }
        }
        std::vector<uint8_t> bytes(SIZE);
        std::mt19937 rng(11);
        for (auto& b : bytes) b = uint8_t(rng());
        image = dir.file("image.bin");
        write_file(image, bytes);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

std::unique_ptr<FlashDevice> open_counted(const char* device) {
    std::unique_ptr<FlashDevice> flash = std::string(device) == "amd" ? make_cfi_flash() : make_spi_flash();
    if (!flash->open(device, false, false)) {
        fprintf(stderr, "open %s: %s\n", device, flash->err());
        exit(1);
    }
    DeviceHandle* h = flash->handle();
    h->impl = new CountingBackend(static_cast<vtcr::Backend*>(h->impl));
    return flash;
}

// Seconds per 4 MB, by benchmark name, for the ratios printed at the end.
std::map<std::string, double> seconds;

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, uint64_t accesses, uint64_t slept_us) {
    const double bytes = double(state.iterations()) * SIZE;
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["cr_per_byte"] = double(accesses) / bytes;
    state.counters["erase_wait_s"] = double(slept_us) / 1e6 / double(state.iterations());
}

void BM_wb(benchmark::State& state, const char* device) {
    Bench& b = bench();
    VirtualClock clock;
    set_clock(&clock);
    BurnOptions options;
    options.silent = true;
    uint64_t accesses = 0;
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<FlashDevice> flash = open_counted(device);
        CountingBackend::accesses = 0;
        CommandContext ctx{CMD_WB, "wb", {b.image, "0"}, options, flash.get(), nullptr, flash.get(), "Flash",
                           device, 2};
        if (!run_wb(ctx)) state.SkipWithError("wb failed");
        accesses += CountingBackend::accesses;
        elapsed += since(start);
    }
    seconds[std::string("wb ") + device] = elapsed / double(state.iterations());
    report(state, accesses, clock.now_us());
    set_clock(nullptr);
}

void BM_read(benchmark::State& state, const char* device) {
    bench();
    std::unique_ptr<FlashDevice> flash = open_counted(device);
    std::vector<uint8_t> buffer(SIZE);
    uint64_t accesses = 0;
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CountingBackend::accesses = 0;
        if (!flash->read(0, buffer.data(), SIZE)) state.SkipWithError(flash->err());
        accesses += CountingBackend::accesses;
        elapsed += since(start);
    }
    seconds[std::string("read ") + device] = elapsed / double(state.iterations());
    report(state, accesses, 0);
}

BENCHMARK_CAPTURE(BM_read, amd_4m, "amd")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_wb, amd_4m, "amd")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_read, spi_4m, "spi")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_wb, spi_4m, "spi")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char* device : {"amd", "spi"}) {
        const double wb = seconds[std::string("wb ") + device], read = seconds[std::string("read ") + device];
        if (wb > 0 && read > 0)
            printf("%s 4 MB: wb %.2f s, raw read %.2f s, wb takes %.1fx the raw read\n", device, wb, read, wb / read);
    }
    return 0;
}
