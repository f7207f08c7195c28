// verify of a 4 MB failsafe image file (open the file, walk and check every
// section) against a plain read of the same file, measured in the same run,
// with the ratio printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fwburn/image/file_image.h"
#include "fwburn/image/verify.h"
#include "tests/support/hca_image.h"
#include "tests/support/sim_dir.h"

using namespace fwburn;

namespace {

// Two copies of about 1.9 MB each behind the three failsafe sectors: 4 MB in all.
const std::string& image_path() {
    static TempDir dir;
    static const std::string path = [] {
        HcaImageRecipe recipe;
        recipe.after_info.clear();
        std::vector<uint32_t> words(0x3FFB);  // 64 KB sections with header and CRC
        for (size_t i = 0; i < words.size(); ++i) words[i] = uint32_t(i * 0x9E3779B9u);
        for (int i = 0; i < 30; ++i) recipe.after_info.push_back(hca_section(1, words));
        const HcaImage image = build_hca_image(recipe);
        const std::string p = dir.file("fw-4m.bin");
        write_file(p, image.bytes);
        return p;
    }();
    return path;
}

size_t file_size() {
    static const size_t size = read_file(image_path()).size();
    return size;
}

void BM_PlainRead(benchmark::State& state) {
    std::vector<uint8_t> bytes(file_size());
    for (auto _ : state) {
        FILE* f = fopen(image_path().c_str(), "rb");
        const size_t got = fread(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        if (got != bytes.size()) state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_VerifyFile(benchmark::State& state) {
    for (auto _ : state) {
        FileImage image;
        VerifyResult result;
        LastError err;
        if (!image.open(image_path().c_str()) || !verify_image(image, result, err, VerifyOutput::silent())) {
            state.SkipWithError("the image does not verify");
            break;
        }
        benchmark::DoNotOptimize(result.image_end);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file_size()));
}
BENCHMARK(BM_VerifyFile)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the closing comparison.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& name) const {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double read = reporter.time("BM_PlainRead");
    const double verify = reporter.time("BM_VerifyFile");
    if (read > 0 && verify > 0)
        std::printf("verify of a %.1f MB failsafe image file: %.2f ms, plain read %.2f ms, verify takes %.1fx the read\n",
                    double(file_size()) / (1 << 20), verify, read, verify / read);
    benchmark::Shutdown();
    return 0;
}
