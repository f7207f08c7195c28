/*
 * Measures bare line reading: two counters read a file to its end, plain or through zlib, keeping
 * only the number of lines, and a timer averages repeated calls.
 */
#include "tests/support/line_read_baseline.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

size_t count_plain_lines(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char* line = nullptr;
    size_t cap = 0;
    size_t lines = 0;
    while (getline(&line, &cap, f) >= 0) ++lines;
    std::free(line);
    std::fclose(f);
    return lines;
}

size_t count_gzip_lines(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return 0;
    char line[1024];
    // A line longer than the buffer counts once per piece: 2000 characters and a newline arrive as
    // 1023 and 978, so as two.
    size_t lines = 0;
    while (gzgets(f, line, sizeof line)) ++lines;
    gzclose(f);
    return lines;
}

double seconds_per_call(const std::function<void()>& fn, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}
