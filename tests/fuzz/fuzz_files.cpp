/*
 * Hands parsers that take a path a fuzz input as a file; the text overload forwards to the byte
 * one, which gets the directory from its first call on. A failed mkdtemp, open or write aborts, so
 * no target parses a partial file.
 */
#include "tests/fuzz/fuzz_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

const std::string& fuzz_dir() {
    static const std::string dir = [] {
        // Memory-backed when the system has it: a file per input on a disk
        // would make the disk the fuzzer's pace.
        const char* tmp = std::getenv("TMPDIR");
        std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp";
        std::string pattern = base + "/fwfuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        // atexit takes a plain function pointer, so the lambda can't capture; being built before
        // the registration, this static is destroyed only after the handler has run.
        static std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return dir;
}

std::string fuzz_file(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = fuzz_dir() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    // A write may take fewer bytes than asked, so continue from done; size 0 leaves an empty file.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        done += size_t(n);
    }
    ::close(fd);
    return path;
}

std::string fuzz_file(const std::string& name, const std::string& text) {
    return fuzz_file(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
