// A failsafe burn of a full two-copy image (each copy fills its half of four
// 32 KB EEPROMs) onto a simulated switch, through the switch's EEPROM gateway
// and through an I2C adapter. Reported per byte moved (written and read back):
// the CR-space accesses and I2C transactions the burn used, against the floor
// the gateway protocol allows for the same traffic:
// - every 4-byte unit costs at least 3 accesses (data and command words or
//   command and data words, one completion poll);
// - every I2C transaction costs at least 5 more (the two address bytes as one
//   unit, the stop with its poll);
// - writes need one transaction per 32-byte page they touch, reads one per
//   request whatever its length.
//
// Needs nothing but the simulator library; every wait runs on a virtual clock.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "common/sleep.h"
#include "eeburn/burn/switch_burner.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "sim/sim_test_support.h"
#include "tests/support/sim_dir.h"
#include "tests/support/switch_image_builder.h"
#include "vtcr/backend.h"

using namespace eeburn;

namespace {

const std::vector<SwitchEeprom> EEPROMS = {{0x50, 0x8000}, {0x51, 0x8000}, {0x52, 0x8000}, {0x53, 0x8000}};

struct Counts {
    uint64_t cr = 0;            // CR-space word accesses
    uint64_t transactions = 0;  // I2C transactions (gateway stops, or adapter block transfers)
    uint64_t bytes = 0;         // bytes written and read
    uint64_t floor_transactions = 0;
    uint64_t units = 0;  // 4-byte units the bytes need at least
};

Counts counts;

class CountingBackend : public vtcr::Backend {
public:
    explicit CountingBackend(vtcr::Backend* inner) : inner_(inner) {}
    int kind() const override { return inner_->kind(); }
    int read4(uint8_t slave, uint32_t offset, uint32_t& value) override {
        ++counts.cr;
        return inner_->read4(slave, offset, value);
    }
    int write4(uint8_t slave, uint32_t offset, uint32_t value) override {
        ++counts.cr;
        if (offset == 0x3180 && (value >> 29) == 3) ++counts.transactions;
        return inner_->write4(slave, offset, value);
    }
    int read_bytes(uint8_t slave, uint32_t offset, uint8_t* buffer, int length) override {
        ++counts.transactions;
        return inner_->read_bytes(slave, offset, buffer, length);
    }
    int write_bytes(uint8_t slave, uint32_t offset, const uint8_t* buffer, int length) override {
        ++counts.transactions;
        return inner_->write_bytes(slave, offset, buffer, length);
    }

private:
    std::unique_ptr<vtcr::Backend> inner_;
};

// Counts the traffic the burner asks for, to know the floor for it.
class CountingEeprom : public Eeprom {
public:
    bool read(uint8_t a, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) override {
        counts.bytes += size;
        counts.units += (size + 3) / 4;
        counts.floor_transactions += 1;
        return Eeprom::read(a, offset, size, out);
    }
    bool write(uint8_t a, uint32_t offset, const std::vector<uint8_t>& data) override {
        counts.bytes += data.size();
        for (uint32_t at = offset, left = uint32_t(data.size()); left > 0;) {
            const uint32_t n = std::min(32 - at % 32, left);
            counts.units += (n + 3) / 4;
            counts.floor_transactions += 1;
            at += n;
            left -= n;
        }
        return Eeprom::write(a, offset, data);
    }
};

SwitchImage full_image(uint32_t code) {
    SwitchImageRecipe r;
    r.eeproms = EEPROMS;
    r.main_code[0] = code;
    const uint32_t used = uint32_t(build_switch_image(r).bytes.size());
    // One filler section brings the copy to the last word of its 64 KB half.
    const uint32_t filler_words = (0x10000 - used) / 4 - 3;
    r.cr_sections.push_back({"FILL", 0, 1, std::vector<uint32_t>(filler_words, 0xA5A5A5A5), {}});
    return build_switch_image(r);
}

void make_switch(const std::string& name, bool i2c, const SwitchImage& old_image) {
    sim::DeviceConfig c = sim::testing::switch_config({}, 0, i2c);
    for (const SwitchEeprom& e : EEPROMS) sim::testing::add_eeprom(c, e.i2c_address, e.size);
    sim::Device d;
    if (!d.create(sim::device_file(name), c)) {
        fprintf(stderr, "%s\n", d.err());
        exit(1);
    }
    const auto bytes = old_image.eeprom_bytes(true);
    for (int i = 0; i < 4; ++i) memcpy(d.eeprom(i), bytes[size_t(i)].data(), 0x8000);
}

void BM_FailsafeBurn(benchmark::State& state) {
    const bool i2c = state.range(0) != 0;
    TempDir dir;
    setenv("VTCR_SIM_DIR", dir.path().c_str(), 1);
    VirtualClock clock;
    set_clock(&clock);
    make_switch("sw", i2c, full_image(0x11111111));
    const SwitchImage image = full_image(0x22222222);
    write_text(dir.file("new.img"), switch_image_text(image, true));
    FILE* out = fopen("/dev/null", "w");
    counts = {};
    uint64_t burns = 0;
    for (auto _ : state) {
        CountingEeprom e;
        e.open("sw");
        e.handle()->impl = new CountingBackend(static_cast<vtcr::Backend*>(e.handle()->impl));
        e.setPrimaryAddress(0x50);
        e.setSecondaryAddress(0x52);
        EepromImageFile f;
        f.open(dir.file("new.img").c_str());
        SwitchBurner burner(true, out);
        if (!burner.burn(e, f, {}, true)) state.SkipWithError(burner.err());
        ++burns;
    }
    fclose(out);
    set_clock(nullptr);
    const double bytes = double(counts.bytes);
    const double floor_cr = 3.0 * double(counts.units) + 5.0 * double(counts.floor_transactions);
    state.counters["image_bytes"] = double(image.bytes.size());
    state.counters["bytes_moved"] = bytes / double(burns);
    state.counters["cr_per_byte"] = double(counts.cr) / bytes;
    state.counters["cr_floor_per_byte"] = i2c ? 0.0 : floor_cr / bytes;
    state.counters["cr_vs_floor"] = i2c ? 0.0 : double(counts.cr) / floor_cr;
    state.counters["i2c_per_kb"] = 1024.0 * double(counts.transactions) / bytes;
    state.counters["i2c_floor_per_kb"] = 1024.0 * double(counts.floor_transactions) / bytes;
    state.counters["i2c_vs_floor"] = double(counts.transactions) / double(counts.floor_transactions);
}

BENCHMARK(BM_FailsafeBurn)->Arg(0)->Arg(1)->ArgName("i2c_adapter")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
