// CR-space accesses through the library on a simulated adapter. A full 4 MB
// burn through the parallel gateway takes tens of millions of them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "devaccess/vtcr.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "sim/sim_test_support.h"
#include "tests/support/sim_dir.h"

namespace {

// A simulated 23108 adapter in a private directory for the whole run.
class BenchDevice {
public:
    BenchDevice() {
        setenv("VTCR_SIM_DIR", dir_.path().c_str(), 1);
        const sim::DeviceConfig c = sim::testing::adapter_config(23108, "amd-4m");
        sim::Device creator;
        if (!creator.create(sim::device_file("bench"), c)) abort();
        handle_ = vopen("bench");
        if (!handle_) abort();
    }
    ~BenchDevice() { vclose(handle_); }
    DeviceHandle* handle() { return handle_; }

private:
    TempDir dir_;
    DeviceHandle* handle_ = nullptr;
};

BenchDevice& device() {
    static BenchDevice d;
    return d;
}

void BM_vread4(benchmark::State& state) {
    DeviceHandle* h = device().handle();
    unsigned int value = 0;
    uint32_t address = 0x10000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vread4(h, address, &value));
        address = 0x10000 + ((address + 4) & 0xFFFC);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["accesses/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_vread4);

void BM_vwrite4(benchmark::State& state) {
    DeviceHandle* h = device().handle();
    uint32_t address = 0x10000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vwrite4(h, address, address));
        address = 0x10000 + ((address + 4) & 0xFFFC);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["accesses/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_vwrite4);

// The gateway path a burner takes per flash word read: command, one poll, data.
void BM_gateway_word_read(benchmark::State& state) {
    DeviceHandle* h = device().handle();
    unsigned int value = 0;
    uint32_t address = 0;
    for (auto _ : state) {
        vwrite4(h, 0xF01A4, (address & 0x7FFFC) | 0x20000000);
        do vread4(h, 0xF01A4, &value);
        while (value >= 0x20000000);
        vread4(h, 0xF01A8, &value);
        benchmark::DoNotOptimize(value);
        address += 4;
    }
    state.counters["words/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_gateway_word_read);

}  // namespace

BENCHMARK_MAIN();
