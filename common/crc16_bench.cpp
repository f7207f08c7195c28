// CRC-16 over 4 MB: the table form against the bit-by-bit reference, measured
// in the same run, with the ratio printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "common/crc16.h"

namespace {

// Filled once, on the first call, from a fixed seed, so both forms work on the same bytes in every
// run.
const std::vector<uint8_t>& data() {
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(4u << 20);
        std::mt19937 rng(7);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        return b;
    }();
    return bytes;
}

void BM_Crc16Bitwise(benchmark::State& state) {
    // DoNotOptimize keeps the result in use; without it the compiler could drop the call being
    // timed.
    for (auto _ : state) benchmark::DoNotOptimize(Crc16::of_bytes_bitwise(data().data(), data().size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data().size()));
}
BENCHMARK(BM_Crc16Bitwise)->Unit(benchmark::kMillisecond);

void BM_Crc16Table(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Crc16::of_bytes(data().data(), data().size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data().size()));
}
BENCHMARK(BM_Crc16Table)->Unit(benchmark::kMillisecond);

// Returns the mean of five runs in seconds. The steady clock does not jump when the system time is
// set.
double seconds_per_run(uint16_t (*fn)(const uint8_t*, size_t)) {
    const int runs = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(fn(data().data(), data().size()));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace

// A main of its own is needed to print the ratio after the benchmarks. Both forms are timed again
// here, so the last line does not depend on which benchmarks were selected.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double bitwise = seconds_per_run(Crc16::of_bytes_bitwise);
    const double table = seconds_per_run(Crc16::of_bytes);
    // The factor is bitwise time over table time: 20 ms against 4 ms would print 5.0x.
    std::printf("CRC-16 over 4 MB: bitwise %.2f ms, table %.2f ms, table is %.1fx faster\n", bitwise * 1e3,
                table * 1e3, bitwise / table);
    benchmark::Shutdown();
    return 0;
}
