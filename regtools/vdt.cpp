#include "regtools/vdt.h"

#include <cstdio>
#include <cstring>

#include "devaccess/vtcr.h"

namespace {

const char* const USAGE = "%s: List available vdt devices.\nUsage: %s status\n";
const char* const LIST_FAILED = "-E- Error getting devices\n";
const char* const FOUND = "Found %d devices:\n";
const char* const DEVICE_LINE = "  %s\n";

constexpr int BUFFER_SIZE = 1024;
constexpr int ALL_KINDS = -1;

}  // namespace

int vdt_main(int argc, char** argv) {
    if (argc != 2 || strcmp(argv[1], "status") != 0) {
        printf(USAGE, argv[0], argv[0]);
        return 1;
    }
    char buffer[BUFFER_SIZE + 1] = {};
    const int count = vdevices(buffer, BUFFER_SIZE, ALL_KINDS);
    if (count < 0) {
        printf("%s", LIST_FAILED);
        return 1;
    }
    printf(FOUND, count);
    // The extra NUL past the library's part keeps a miscounted list inside the buffer.
    const char* name = buffer;
    for (int i = 0; i < count && name < buffer + BUFFER_SIZE; ++i) {
        printf(DEVICE_LINE, name);
        name += strlen(name) + 1;
    }
    return 0;
}
