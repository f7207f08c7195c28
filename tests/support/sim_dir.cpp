/*
 * Gives each test a temporary directory and points the simulator's environment variables at it.
 * SetUp creates the directory and sets the variables for this process, run passes the same values
 * to child programs, and TearDown puts VTCR_SIM_DIR back before the directory is removed. The
 * helpers at the end read and write whole files.
 */
#include "tests/support/sim_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempDir::TempDir() {
    const char* base = getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/fwsuite-XXXXXX";
    // mkdtemp replaces the X's in place, so templ holds the real path only after this call.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void SimDirTest::SetUp() {
    dir_ = std::make_unique<TempDir>();
    const char* old = getenv("VTCR_SIM_DIR");
    had_sim_dir_ = old != nullptr;
    if (old) old_sim_dir_ = old;
    setenv("VTCR_SIM_DIR", dir_->path().c_str(), 1);
    // A developer's own choice of real hardware must not reach into a test.
    setenv("VTCR_DEVICES", "sim", 1);
}

void SimDirTest::TearDown() {
    if (had_sim_dir_) setenv("VTCR_SIM_DIR", old_sim_dir_.c_str(), 1);
    else unsetenv("VTCR_SIM_DIR");
    dir_.reset();
}

RunResult SimDirTest::run(const std::string& program, const std::vector<std::string>& args, RunOptions options) {
    options.env.push_back("VTCR_SIM_DIR=" + dir_->path());
    options.env.push_back("VTCR_DEVICES=sim");
    return run_program(bin_path(program), args, options);
}

void SimDirTest::vtsim(const std::vector<std::string>& args) {
    const RunResult r = run("vtsim", args);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(r.status, 0) << "vtsim failed: " << r.out << r.err;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}
