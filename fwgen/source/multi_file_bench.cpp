// Reading a 32 MB firmware source, plain and gzip-compressed, against reading
// the same file line by line and discarding the lines, measured in the same
// run, with the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "fwgen/source/multi_file.h"
#include "tests/support/firmware_source.h"
#include "tests/support/line_read_baseline.h"
#include "tests/support/sim_dir.h"

namespace {

constexpr int32_t DEVICE = 23108;
constexpr size_t SOURCE_SIZE = 32u << 20;

// The same text in both forms, so that the plain and gzip figures differ only in how the bytes are
// read. dir stands first because the two paths are initialised from it, and members initialise in
// declaration order.
struct Sources {
    TempDir dir;
    std::string plain = dir.file("fw.txt");
    std::string gzip = dir.file("fw.gz");

    Sources() {
        // Mostly executable bytes, sixteen to a line as firmware sources carry
        // them, in sections of 1 MB, plus a text section of definitions.
        std::string text = "<!-- VT" + std::to_string(DEVICE) + " Firmware image\n<section name=\"FWParameters\">\n";
        for (int i = 0; i < 2000; ++i)
            text += "  <param name=\"p" + std::to_string(i) + "\" type=\"crspace\" repr=\"uns\" default=\"0\"/>\n";
        text += "</section>\n";
        // The fixed seed yields the same bytes in every run, which keeps figures from different
        // runs comparable.
        std::mt19937 rng(11);
        for (int s = 0; text.size() < SOURCE_SIZE; ++s) {
            // Section 12 is named exe12 with beg 0x1200000 and, being even, crstart 0x80000; odd
            // ones get BOOT0.
            const std::string tag = "<bsection name=\"exe" + std::to_string(s) + "\" beg=\"0x" + std::to_string(s) +
                                    "00000\" start=\"0\" crstart=\"" + (s % 2 ? "BOOT0" : "0x80000") + "\">\n";
            append_random_bsection(text, tag, 21000, rng, SOURCE_SIZE);
        }
        write_plain_and_gzip(text, plain, gzip);
    }
};

// Built once, on the first call, and shared by the benchmarks and reports. The call is an argument
// of run and report, so building falls outside the timed loops.
const Sources& sources() {
    static Sources s;
    return s;
}

// Leaves the program when a read fails, so that a refused source is never timed as a fast one.
size_t read_source(const std::string& path) {
    MultiFile mf(DEVICE);
    if (!mf.read(path)) {
        std::fprintf(stderr, "%s\n", mf.err());
        std::exit(1);
    }
    return mf.binary_names().size();
}

void run(benchmark::State& state, size_t (*fn)(const std::string&), const std::string& path) {
    for (auto _ : state) benchmark::DoNotOptimize(fn(path));
    // Counts the nominal 32 MB of text per call, for gzip too, so its rate refers to decompressed
    // text, not file size.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SOURCE_SIZE));
}

void BM_RawLinesPlain(benchmark::State& s) { run(s, count_plain_lines, sources().plain); }
void BM_MultiFilePlain(benchmark::State& s) { run(s, read_source, sources().plain); }
void BM_RawLinesGzip(benchmark::State& s) { run(s, count_gzip_lines, sources().gzip); }
void BM_MultiFileGzip(benchmark::State& s) { run(s, read_source, sources().gzip); }
BENCHMARK(BM_RawLinesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiFilePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLinesGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiFileGzip)->Unit(benchmark::kMillisecond);

// The raw read is the base: 20 ms against 50 ms prints a ratio of 2.50. The target is only
// printed; exceeding it does not change the exit code.
void report(const char* form, size_t (*raw)(const std::string&), const std::string& path) {
    const double base = seconds_per_call([&] { benchmark::DoNotOptimize(raw(path)); }, 5);
    const double reader = seconds_per_call([&] { benchmark::DoNotOptimize(read_source(path)); }, 5);
    std::printf("32 MB source, %s: line read %.1f ms, MultiFile::read %.1f ms, ratio %.2f (target <= 3)\n", form,
                base * 1e3, reader * 1e3, reader / base);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    report("plain", count_plain_lines, sources().plain);
    report("gzip", count_gzip_lines, sources().gzip);
    benchmark::Shutdown();
    return 0;
}
