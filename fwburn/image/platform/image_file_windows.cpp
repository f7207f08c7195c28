#ifdef _WIN32
#include "fwburn/image/platform/image_file.h"

#include <sys/stat.h>

#include <cerrno>

// Opening never waits here: the names that are not files (devices, pipes)
// are refused once open, before a read.
namespace fwburn {

FILE* open_regular_file(const char* name, int& error) {
    FILE* file = fopen(name, "rb");
    if (!file) {
        error = errno;
        return nullptr;
    }
    struct _stat64 st;
    if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        fclose(file);
        error = 0;
        return nullptr;
    }
    return file;
}

}  // namespace fwburn
#endif
