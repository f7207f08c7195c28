#include "regtools/vdt.h"

#include <cstdio>
#include <cstring>

#include "devaccess/vtcr.h"
#include "regtools/regtools_messages.h"

namespace {

constexpr int BUFFER_SIZE = 1024;
constexpr int ALL_KINDS = -1;

}  // namespace

int vdt_main(int argc, char** argv) {
    if (argc != 2 || strcmp(argv[1], "status") != 0) {
        printf(regtools_msg::VDT_USAGE, argv[0], argv[0]);
        return 1;
    }
    char buffer[BUFFER_SIZE + 1] = {};
    const int count = vdevices(buffer, BUFFER_SIZE, ALL_KINDS);
    if (count < 0) {
        printf("%s", regtools_msg::LIST_FAILED);
        return 1;
    }
    printf(regtools_msg::FOUND, count);
    // The extra NUL past the library's part keeps a miscounted list inside the buffer.
    const char* name = buffer;
    for (int i = 0; i < count && name < buffer + BUFFER_SIZE; ++i) {
        printf(vdevice_simulated(name) ? regtools_msg::SIMULATED_DEVICE_LINE : regtools_msg::DEVICE_LINE, name);
        name += strlen(name) + 1;
    }
    return 0;
}
