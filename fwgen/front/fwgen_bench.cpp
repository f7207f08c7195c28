// A whole fwgen run (firmware source, definitions, placement, build, binary
// write) on a source with 32 MB of section data, plain and gzip-compressed,
// against reading the same file line by line, measured in the same run, with
// the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "fwgen/front/fwgen_run.h"
#include "fwgen/front/program_images.h"
#include "tests/support/firmware_source.h"
#include "tests/support/line_read_baseline.h"
#include "tests/support/sim_dir.h"

namespace {

// Divided by CR_SECTION this gives 32 generated sections.
constexpr size_t SECTION_DATA = 32u << 20;
constexpr size_t CR_SECTION = 1u << 20;

// Finds the example from this source's own path by cutting at the last "/fwgen/":
// "/src/fwgen/front/fwgen_bench.cpp" leads to "/src/examples/vt23108_parallel.fw". The examples
// directory must therefore stay beside fwgen.
std::string example_source() {
    const std::string here = __FILE__;
    const std::string path = here.substr(0, here.rfind("/fwgen/")) + "/examples/vt23108_parallel.fw";
    const std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// The input files and the output path, shared by all the benchmarks. dir must stay the first
// member, because members are initialised in declaration order and the three paths are made from
// it.
struct Sources {
    TempDir dir;
    std::string plain = dir.file("fw.fw");
    std::string gzip = dir.file("fw.fw.gz");
    std::string image = dir.file("fw.bin");

    Sources() {
        // The example adapter's definitions and boot stages, and CR-space
        // sections of 1 MB each, sixteen bytes to a line as sources carry them.
        const std::string example = example_source();
        // Keeps the example up to its main.cr section; the generated sections take the place of
        // the rest.
        std::string text = example.substr(0, example.find("<bsection name=\"main.cr\""));
        // A fixed seed gives the same bytes on each run, so timings can be compared between runs.
        std::mt19937 rng(7);
        char tag[160];
        // Sections lie end to end in beg and start, while crstart moves by 0x1000: section 0 has
        // beg 0x100000 and crstart 0x80000, section 1 has 0x200000 and 0x81000.
        for (size_t s = 0; s * CR_SECTION < SECTION_DATA; ++s) {
            std::snprintf(tag, sizeof tag, "<bsection name=\"cr_%02zu\" beg=\"0x%zx\" start=\"0x%zx\" crstart=\"0x%zx\">\n", s,
                          0x100000 + s * CR_SECTION, 0x100000 + s * CR_SECTION, 0x80000 + s * 0x1000);
            append_random_bsection(text, tag, CR_SECTION / 16, rng);
        }
        write_plain_and_gzip(text, plain, gzip);
    }
};

// Built on the first call. Callers pass sources().plain or sources().gzip as an argument, so the
// files are written before any timing starts.
const Sources& sources() {
    static Sources s;
    return s;
}

// Ends the program when fwgen fails, since the time of a failed run would mean nothing. The result
// is a dummy that gives this function the same signature as the line counters, so run and report
// can take either.
size_t fwgen_run(const std::string& path) {
    const char* argv[] = {"fwgen", "-fw", path.c_str(), "-dev_type", "VT23108", "-wrimage",
                          sources().image.c_str(), "-format", "binary"};
    ProgramImages images;
    if (fwgen_main(int(std::size(argv)), argv, images) != 0) std::exit(1);
    return 1;
}

// DoNotOptimize keeps the call from being dropped. The rate counts bytes of section data, not file
// length, so the plain and gzip figures share one scale.
void run(benchmark::State& state, size_t (*fn)(const std::string&), const std::string& path) {
    for (auto _ : state) benchmark::DoNotOptimize(fn(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SECTION_DATA));
}

void BM_RawLinesPlain(benchmark::State& s) { run(s, count_plain_lines, sources().plain); }
void BM_FwgenPlain(benchmark::State& s) { run(s, fwgen_run, sources().plain); }
void BM_RawLinesGzip(benchmark::State& s) { run(s, count_gzip_lines, sources().gzip); }
void BM_FwgenGzip(benchmark::State& s) { run(s, fwgen_run, sources().gzip); }
BENCHMARK(BM_RawLinesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwgenPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLinesGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwgenGzip)->Unit(benchmark::kMillisecond);

// Times both functions afresh rather than reusing the benchmark results, so the ratio appears even
// when a filter skips the benchmarks. A line read of 200 ms and a run of 700 ms print as ratio
// 3.50.
void report(const char* form, size_t (*raw)(const std::string&), const std::string& path) {
    const double base = seconds_per_call([&] { benchmark::DoNotOptimize(raw(path)); });
    const double whole = seconds_per_call([&] { benchmark::DoNotOptimize(fwgen_run(path)); });
    std::printf("32 MB of section data, %s: line read %.1f ms, fwgen run %.1f ms, ratio %.2f (target <= 5)\n", form,
                base * 1e3, whole * 1e3, whole / base);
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
