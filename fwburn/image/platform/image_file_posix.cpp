#ifndef _WIN32
#include "fwburn/image/platform/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fwburn {

FILE* open_regular_file(const char* name, int& error) {
    // Not blocking: opening a FIFO would otherwise wait for a writer for ever.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = 0;
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        error = errno;
        ::close(fd);
    }
    return file;
}

}  // namespace fwburn
#endif
