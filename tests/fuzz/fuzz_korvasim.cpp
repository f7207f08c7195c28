// The fabric simulator's reading of requests: each input is one session and
// each of its lines one request text, answered as the session answers it, over
// a simulated adapter (parallel flash) and a simulated switch, with the flash
// waits on a virtual clock. Requests that write or erase change the devices
// for the inputs after them, as one client's changes stay for the next.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/sleep.h"
#include "tests/fuzz/fuzz_files.h"
#include "tools/korvasim/korva_server.h"
#include "tools/vtsim.h"

namespace {

std::unique_ptr<KorvaServer> server;

ServedDevice served(const std::string& text) {
    ServedDevice d;
    LastError err;
    if (!parse_served_device(text, d, err) || !complete_served_device(d, err)) {
        std::fprintf(stderr, "%s: %s\n", text.c_str(), err.err());
        std::abort();
    }
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static VirtualClock clock;
    set_clock(&clock);
    setenv("VTCR_SIM_DIR", fuzz_dir().c_str(), 1);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"create", "hca", "--dev-id", "23108", "--flash", "amd-1m"},
                                                 std::vector<std::string>{"create", "sw", "--dev-id", "47396"}})
        if (vtsim_main(args) != 0) std::abort();
    // Identities given, so that the blank devices need no firmware to be served.
    std::vector<ServedDevice> devices = {
        served("hca,node=0x0002c90000001000,port=0x0002c90000001001,port=0x0002c90000001002,"
               "sys=0x0002c90000001003,bsn=MT0001,vsd=adapter vsd"),
        served("sw,node=0x0002c90000002000,sys=0x0002c90000002003,bsn=MT0002,vsd=switch vsd")};
    server = std::make_unique<KorvaServer>(devices, ServerOptions{});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t from = 0; from <= text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        server->answer(text.substr(from, end - from));
        from = end + 1;
    }
    server->close_devices();
    return 0;
}
