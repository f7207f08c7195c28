// 32-bit reads through the PCI backend on a fake sysfs tree (its BAR 0 a regular
// file mapped by the same code as a real one), against a plain loop over the
// same mapped memory: the floor any backend sits on. The ratio is printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/be_words.h"
#include "devaccess/vtcr.h"
#include "tests/support/fake_sysfs.h"

namespace {

constexpr uint32_t BAR_BYTES = 0x100000;
constexpr uint32_t WINDOW = 0xFFFC;  // reads walk 64 KB of registers, as a dump does

class BenchBoard {
public:
    BenchBoard() {
        std::vector<uint8_t> bar(BAR_BYTES);
        for (size_t i = 0; i < bar.size(); ++i) bar[i] = uint8_t(i * 7 + 1);
        sys_.add_pci("0000:03:00.0", 23108, 0x0C0600, bar);
        handle_ = vopen("/dev/vdt/vt23108_pci_cr0");
        const int fd = open(sys_.resource("0000:03:00.0").c_str(), O_RDWR);
        void* p = fd < 0 ? MAP_FAILED : mmap(nullptr, BAR_BYTES, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (!handle_ || p == MAP_FAILED) abort();
        close(fd);
        plain_ = static_cast<volatile uint32_t*>(p);
    }
    ~BenchBoard() {
        vclose(handle_);
        munmap(const_cast<uint32_t*>(plain_), BAR_BYTES);
    }
    DeviceHandle* handle() { return handle_; }
    volatile uint32_t* plain() { return plain_; }

private:
    FakeSysfs sys_;
    DeviceHandle* handle_ = nullptr;
    volatile uint32_t* plain_ = nullptr;
};

BenchBoard& board() {
    static BenchBoard b;
    return b;
}

// Each returns the sum of n words read from the window, so that none is skipped.
uint32_t through_library(int n) {
    DeviceHandle* h = board().handle();
    uint32_t sum = 0, address = 0, value = 0;
    for (int i = 0; i < n; ++i) {
        vread4(h, address, &value);
        sum += value;
        address = (address + 4) & WINDOW;
    }
    return sum;
}

uint32_t plain_loop(int n) {
    volatile uint32_t* words = board().plain();
    uint32_t sum = 0, address = 0;
    for (int i = 0; i < n; ++i) {
        sum += be32_to_host(words[address / 4]);
        address = (address + 4) & WINDOW;
    }
    return sum;
}

constexpr int BATCH = 4096;

void BM_pci_vread4(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(through_library(BATCH));
    state.counters["reads/s"] = benchmark::Counter(double(state.iterations()) * BATCH, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_pci_vread4);

void BM_plain_mapped_loop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(plain_loop(BATCH));
    state.counters["reads/s"] = benchmark::Counter(double(state.iterations()) * BATCH, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_plain_mapped_loop);

double reads_per_second(uint32_t (*reader)(int)) {
    const int n = 20'000'000;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(reader(n));
    return n / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double library = reads_per_second(through_library);
    const double plain = reads_per_second(plain_loop);
    std::printf("32-bit reads of a mapped BAR: vread4 %.1f M/s, plain loop %.1f M/s, the library takes %.1fx the "
                "plain loop's time\n",
                library / 1e6, plain / 1e6, plain / library);
    benchmark::Shutdown();
    return 0;
}
