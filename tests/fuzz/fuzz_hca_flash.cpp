// The verify walk and the query readers on arbitrary flash contents, read
// through the simulated adapter's flash gateway as the burner reads a board:
// a parallel (CFI) flash and a serial (SPI) one, 64 KB sectors each.
//
// A failsafe image spreads over several sectors that are mostly blank, so the
// input places pieces instead of spelling every byte: the first byte picks the
// flash, then each piece is a 3-byte big-endian address, a 2-byte length and
// that many bytes, on an erased (0xFF) flash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fwburn/flash/flash_device.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/query.h"
#include "fwburn/image/verify.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "sim/sim_test_support.h"
#include "tests/fuzz/fuzz_files.h"

using namespace fwburn;

namespace {

struct Board {
    std::unique_ptr<sim::Device> device;  // the bits, set directly between inputs
    std::unique_ptr<FlashDevice> flash;   // the burner's view
};

Board boards[2];

Board make_board(const char* name, uint32_t dev_id, const char* chip) {
    const sim::DeviceConfig c = sim::testing::adapter_config(dev_id, chip);
    Board b;
    b.device = std::make_unique<sim::Device>();
    if (!b.device->create(sim::device_file(name), c)) {
        std::fprintf(stderr, "%s\n", b.device->err());
        std::abort();
    }
    b.flash = detect_flash(name, MessageSink::silent());
    if (!b.flash || !b.flash->open(name, false, false)) {
        std::fprintf(stderr, "cannot open the flash of %s\n", name);
        std::abort();
    }
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VTCR_SIM_DIR", fuzz_dir().c_str(), 1);
    boards[0] = make_board("cfi", 23108, "amd-1m");
    boards[1] = make_board("spi", 25204, "spi-1m");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Board& board = boards[data[0] & 1];
    uint8_t* bits = board.device->flash();
    const size_t flash_size = board.device->flash_size();
    std::memset(bits, 0xFF, flash_size);
    for (size_t at = 1; at + 5 <= size;) {
        const size_t address = size_t(data[at]) << 16 | size_t(data[at + 1]) << 8 | data[at + 2];
        size_t length = size_t(data[at + 3]) << 8 | data[at + 4];
        at += 5;
        length = std::min(length, size - at);
        if (address < flash_size) std::memcpy(bits + address, data + at, std::min(length, flash_size - address));
        at += length;
    }
    // Every line printed, into nothing.
    static MessageSink sink(std::fopen("/dev/null", "w"));
    VerifyResult result;
    LastError err;
    verify_image(*board.flash, result, err, VerifyOutput{&sink, true});
    ImageInfo info;
    if (read_image_record(*board.flash, info, err, sink)) print_query(info, board.flash->port_count(), sink);
    return 0;
}
