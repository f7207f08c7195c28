// Test helper: everything written to file descriptor 1 while a function runs,
// whether through stdio or through the embedded interpreter's own buffers.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

template <typename F>
std::string captured_stdout(F f) {
    std::fflush(stdout);
    FILE* tmp = std::tmpfile();
    const int saved = dup(1);
    dup2(fileno(tmp), 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    std::rewind(tmp);
    for (int c; (c = std::fgetc(tmp)) != EOF;) out += static_cast<char>(c);
    std::fclose(tmp);
    return out;
}
