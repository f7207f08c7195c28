// Reading a 32 MB firmware source, plain and gzip-compressed, against reading
// the same file line by line and discarding the lines, measured in the same
// run, with the ratios printed at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "fwgen/source/multi_file.h"
#include "tests/support/sim_dir.h"

namespace {

constexpr int32_t DEVICE = 23108;
constexpr size_t SOURCE_SIZE = 32u << 20;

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
        std::mt19937 rng(11);
        static const char HEXDIGITS[] = "0123456789abcdef";
        for (int s = 0; text.size() < SOURCE_SIZE; ++s) {
            text += "<bsection name=\"exe" + std::to_string(s) + "\" beg=\"0x" + std::to_string(s) +
                    "00000\" start=\"0\" crstart=\"" + (s % 2 ? "BOOT0" : "0x80000") + "\">\n";
            for (int line = 0; line < 21000 && text.size() < SOURCE_SIZE; ++line) {
                for (int b = 0; b < 16; ++b) {
                    const unsigned v = rng() & 0xFF;
                    text += HEXDIGITS[v >> 4];
                    text += HEXDIGITS[v & 15];
                    text += ' ';
                }
                text += '\n';
            }
            text += "</bsection>\n";
        }
        write_text(plain, text);
        gzFile f = gzopen(gzip.c_str(), "wb");
        if (!f || gzwrite(f, text.data(), unsigned(text.size())) != int(text.size()) || gzclose(f) != Z_OK) {
            std::fprintf(stderr, "cannot write %s\n", gzip.c_str());
            std::exit(1);
        }
    }
};

const Sources& sources() {
    static Sources s;
    return s;
}

size_t raw_plain_lines(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    char* line = nullptr;
    size_t cap = 0;
    size_t lines = 0;
    while (getline(&line, &cap, f) >= 0) ++lines;
    std::free(line);
    std::fclose(f);
    return lines;
}

size_t raw_gzip_lines(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    char line[1024];
    size_t lines = 0;
    while (gzgets(f, line, sizeof line)) ++lines;
    gzclose(f);
    return lines;
}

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
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SOURCE_SIZE));
}

void BM_RawLinesPlain(benchmark::State& s) { run(s, raw_plain_lines, sources().plain); }
void BM_MultiFilePlain(benchmark::State& s) { run(s, read_source, sources().plain); }
void BM_RawLinesGzip(benchmark::State& s) { run(s, raw_gzip_lines, sources().gzip); }
void BM_MultiFileGzip(benchmark::State& s) { run(s, read_source, sources().gzip); }
BENCHMARK(BM_RawLinesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiFilePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLinesGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiFileGzip)->Unit(benchmark::kMillisecond);

double seconds_per_run(size_t (*fn)(const std::string&), const std::string& path) {
    const int runs = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(fn(path));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void report(const char* form, size_t (*raw)(const std::string&), const std::string& path) {
    const double base = seconds_per_run(raw, path);
    const double reader = seconds_per_run(read_source, path);
    std::printf("32 MB source, %s: line read %.1f ms, MultiFile::read %.1f ms, ratio %.2f (target <= 3)\n", form,
                base * 1e3, reader * 1e3, reader / base);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    report("plain", raw_plain_lines, sources().plain);
    report("gzip", raw_gzip_lines, sources().gzip);
    benchmark::Shutdown();
    return 0;
}
