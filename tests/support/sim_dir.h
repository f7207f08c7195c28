// Gives each test its own empty simulator directory and runs the suite's
// programs against it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

// A fresh temporary directory, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class SimDirTest : public ::testing::Test {
protected:
    // Points VTCR_SIM_DIR of this process (for in-process use of the library)
    // and of every program run() starts at the fresh directory.
    void SetUp() override;
    void TearDown() override;

    // Runs a program of the build's bin directory with the simulator directory set.
    RunResult run(const std::string& program, const std::vector<std::string>& args, RunOptions options = {});
    // Runs "vtsim" and fails the test when it does not succeed.
    void vtsim(const std::vector<std::string>& args);
    // Runs the program with args, then with the switch json_switch (inserted at
    // json_at) added; both must end with status, the second on one line. The
    // Python script reads the JSON with a real parser and prints the text form
    // rebuilt from it; the test expects the first run's output followed by rest.
    void expect_json_rebuilds_text(const std::string& program, const std::vector<std::string>& args, int status,
                                   const char* script, const std::string& rest, const std::string& json_switch = "--json",
                                   size_t json_at = 0);

    const std::string& sim_dir() const { return dir_->path(); }
    std::string file(const std::string& name) const { return dir_->file(name); }

private:
    std::unique_ptr<TempDir> dir_;
    std::string old_sim_dir_;
    bool had_sim_dir_ = false;
};

// Whole-file helpers for fixtures.
std::vector<uint8_t> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
