// The files a run writes. Each is written under a temporary name in the
// folder of its final name and renamed into place only by commit(), so that a
// run that fails leaves no partial file behind that could pass for an output.
// What was not committed is removed when the object goes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/last_error.h"

class OutputFiles : public LastError {
public:
    OutputFiles() = default;
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // A new file for writing that commit() makes path; nullptr with errno set.
    // The caller closes it. A path that names something other than a regular
    // file (a device, a pipe) cannot be replaced and is opened as it is.
    FILE* open(const std::string& path);
    // Renames every file into place, in the order they were opened; false with
    // the reason at the first that fails (the others are removed).
    bool commit();

private:
    struct Staged {
        std::string temp;
        std::string path;
    };
    void discard();
    std::vector<Staged> staged_;
};
