/*
 * Stages regular outputs in temporary files beside their targets, since rename() cannot cross file
 * systems. open() records each pair of names in staged_, commit() renames them, and discard()
 * unlinks whatever is still listed. Streams must be closed before commit(), or buffered text may
 * be missing from the finished file.
 */
#include "fwgen/params/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fwgen/params/param_messages.h"

OutputFiles::~OutputFiles() { discard(); }

FILE* OutputFiles::open(const std::string& path) {
    struct stat st;
    // Not staged, so neither commit() nor discard() touches it.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::fopen(path.c_str(), "w");
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return nullptr;
    // The file gets the mode a newly created output would have had.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        // The cleanup calls may overwrite errno, which the caller reads.
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = error;
        return nullptr;
    }
    staged_.push_back({std::move(temp), path});
    return f;
}

bool OutputFiles::commit() {
    for (size_t i = 0; i < staged_.size(); ++i) {
        if (std::rename(staged_[i].temp.c_str(), staged_[i].path.c_str()) != 0) {
            fail(fwgen_params_msg::CANT_WRITE_FILE, staged_[i].path.c_str(), std::strerror(errno));
            // The first i files are already in place; discard() must remove only the failed one
            // and those after it.
            staged_.erase(staged_.begin(), staged_.begin() + long(i));
            discard();
            return false;
        }
    }
    staged_.clear();
    return true;
}

void OutputFiles::discard() {
    for (const Staged& s : staged_) ::unlink(s.temp.c_str());
    staged_.clear();
}
