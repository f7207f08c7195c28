// The baseline that the reading benchmarks compare against: a file read line
// by line with the lines thrown away, plain or through gzip, and a timer.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

size_t count_plain_lines(const std::string& path);
// Lines as gzgets gives them (at most 1023 characters each).
size_t count_gzip_lines(const std::string& path);
// Mean wall-clock seconds of a few calls of fn.
double seconds_per_call(const std::function<void()>& fn, int calls = 3);
