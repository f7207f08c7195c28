// Burning one image into many devices in one run against burning it into one:
// the built netburn and korvasim as a user runs them, with the devices on
// /dev/shm and a relay between the two that counts the requests and the bytes
// on the wire. Real time, real flash waits; the baseline is the one-adapter
// run of the same process. Counters per run: wall time of netburn, requests,
// bytes each way, and the peak memory (RSS) of netburn and of korvasim.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "korva/socket_layer.h"
#include "sim/device.h"
#include "sim/sim_dir.h"
#include "tests/support/hca_img_file.h"
#include "tests/support/run_program.h"
#include "tests/support/sim_dir.h"
#include "tests/support/switch_image_builder.h"

namespace {

// Measures how time, wire traffic and peak memory grow when one netburn run burns more devices.
// The first use of the shared fixture creates the simulated devices and the new images. Each
// benchmark pass then puts its devices back on old firmware, starts korvasim, places a counting
// relay in front of it and runs netburn against the relay's port. The results go to the
// benchmark's counters and to a shared map, which main reads after the runs to compare the larger
// sets with the one-adapter run. The order matters: the server must report its port before the
// relay can start, and the relay before netburn.
constexpr int MAX_ADAPTERS = 1024;
constexpr int SWITCHES = 32;
// korvasim's own multi-device limit.
constexpr int DEFAULT_LIMIT = 64;
constexpr uint64_t ADAPTER_BASE = 0x0002c90000100000;
constexpr uint64_t SWITCH_BASE = 0x0002c90010000000;
const char* const EEPROMS[] = {"0x50", "0x51", "0x52", "0x53"};

std::string adapter(int i) { return "hca" + std::to_string(i); }
std::string switch_name(int i) { return "sw" + std::to_string(i); }
// GUIDs lie 0x100 apart and an image uses the four from guid to guid + 3, so neighbours never
// overlap: adapter 1 has 0x0002c90000100100 to 0x0002c90000100103. The highest adapter, 1023,
// starts at 0x0002c9000013ff00, still below SWITCH_BASE.
uint64_t adapter_guid(int i) { return ADAPTER_BASE + 0x100 * uint64_t(i); }
uint64_t switch_guid(int i) { return SWITCH_BASE + 0x100 * uint64_t(i); }

HcaImageRecipe adapter_recipe(int minor, uint64_t guid) {
    HcaImageRecipe r;
    r.info = {info_format(), info_fw_version(2, uint16_t(minor), 0), info_device_id(23108), info_psid("VT_0000000001")};
    r.guids = {guid, guid + 1, guid + 2, guid + 3};
    return r;
}

// The version goes into the low bits of the first main code word, 0xA0A00001 for version 1 and
// 0xA0A00002 for version 2, so the old and the new image differ in content. The guid + 3 here must
// match the sys= value that burn writes to the device list.
SwitchImageRecipe switch_recipe(uint32_t version, uint64_t guid) {
    SwitchImageRecipe r;
    r.node_guid = guid;
    r.system_image_guid = guid + 3;
    r.main_code[0] = 0xA0A00000 | version;
    return r;
}

// The simulated devices, made once: 1024 adapters and 32 switches.
struct Fabric {
    std::string dir;
    std::string adapter_image, switch_image;
    size_t adapter_image_bytes = 0;

    Fabric() {
        char path[] = "/dev/shm/netburn-bench-XXXXXX";
        // mkdtemp fills in the X characters of path in place, so path holds the real name once it
        // succeeds.
        dir = mkdtemp(path) ? path : "";
        // Child passes no environment of its own, so korvasim and netburn inherit the directory
        // from this process.
        setenv("VTCR_SIM_DIR", dir.c_str(), 1);
        RunOptions options;
        options.env = {"VTCR_SIM_DIR=" + dir};
        for (int i = 0; i < MAX_ADAPTERS; ++i)
            run_program(bin_path("vtsim"), {"create", adapter(i), "--dev-id", "23108", "--flash", "amd-1m"}, options);
        for (int i = 0; i < SWITCHES; ++i)
            run_program(bin_path("vtsim"),
                        {"create", switch_name(i), "--dev-id", "47396", "--eeproms",
                         "0x50:32K,0x51:32K,0x52:32K,0x53:32K", "--fx3", "0x50,0x52"},
                        options);
        adapter_image = dir + "/new.img";
        // The new images carry GUIDs that belong to none of the simulated devices; the burn
        // targets are named separately through the -g list.
        write_hca_img(adapter_image, build_hca_image(adapter_recipe(5, 0x0002c90100000100)));
        adapter_image_bytes = std::filesystem::file_size(adapter_image);
        switch_image = dir + "/switch.img";
        const SwitchImage sw = build_switch_image(switch_recipe(2, 0x0002c90100000500));
        std::string text = "\nDEVICE_TYPE VT47396\n";
        for (const SwitchEeprom& e : sw.eeproms) text += format_text("DEVMAP %x %02x\n", e.size, e.i2c_address);
        write_text(switch_image, text + switch_image_text(sw, true));
    }
    ~Fabric() { std::filesystem::remove_all(dir); }

    // The devices back on the old firmware with their own GUIDs.
    void reset(bool switches, int count) const {
        // Needed before each pass because a burn leaves the devices on the new firmware. Adapters
        // return to minor version 1 against 5 in the new image, switches to version 1 against 2.
        for (int i = 0; i < count; ++i) {
            sim::Device d;
            d.open(sim::device_file(switches ? switch_name(i) : adapter(i)));
            if (!switches) {
                const std::vector<uint8_t> bytes = build_hca_image(adapter_recipe(1, adapter_guid(i))).bytes;
                // 0xFF is the erased state of flash, so nothing of an earlier, possibly longer,
                // image survives behind the old one.
                memset(d.flash(), 0xFF, d.flash_size());
                memcpy(d.flash(), bytes.data(), bytes.size());
                continue;
            }
            const auto eeproms = build_switch_image(switch_recipe(1, switch_guid(i))).eeprom_bytes(true);
            // Element e of the built image belongs to the EEPROM at I2C address 0x50 + e, so
            // element 2 goes to 0x52.
            for (size_t e = 0; e < eeproms.size(); ++e)
                memcpy(d.eeprom(d.find_eeprom(uint8_t(0x50 + e))), eeproms[e].data(), eeproms[e].size());
        }
    }
};

// Built on the first call and destroyed at process exit, so the directory outlives all the runs
// and main can still ask for the image size afterwards.
Fabric& fabric() {
    static Fabric f;
    return f;
}

// A program started with its standard output on a pipe; its peak RSS when it ends.
struct Child {
    pid_t pid = -1;
    int out = -1;

    Child(const std::string& program, const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // _exit skips static destructors. A plain exit here would run the fixture's destructor
            // in the forked child and delete the device directory under the parent.
            _exit(127);
        }
        // The parent must give up its write end, or its reads would never see the end of the
        // output.
        close(fds[1]);
        out = fds[0];
    }
    // Reads one line of its output; false at its end.
    bool line(std::string& text) const {
        text.clear();
        // Reading byte by byte takes nothing beyond the newline, so later output stays in the pipe
        // for the next call or for wait. A last line without a newline still counts as a line.
        for (char c; read(out, &c, 1) == 1;) {
            if (c == '\n') return true;
            text += c;
        }
        return !text.empty();
    }
    // Waits for the end; the exit status and the peak RSS in KB.
    int wait(long& peak_kb) {
        // Whatever it still prints must not fill the pipe.
        char block[65536];
        while (read(out, block, sizeof block) > 0) {
        }
        close(out);
        int status = 0;
        rusage usage{};
        // wait4 reports the usage of this one child; the total for all children would mix in the
        // vtsim runs. ru_maxrss is in KB on Linux. A child killed by a signal gives 128 plus its
        // number, so SIGTERM (15) gives 143.
        wait4(pid, &status, 0, &usage);
        peak_kb = usage.ru_maxrss;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// Passes one connection through to the server and counts what goes over it.
struct Relay {
    korva::SocketLayer layer;
    int listener = -1;
    unsigned port = 0;
    // Atomic because burn reads the counts while the relay thread may still be running; the join
    // comes later, when the relay goes out of scope.
    std::atomic<long> requests{0}, to_server{0}, from_server{0};
    std::thread thread;

    explicit Relay(unsigned server_port) {
        listener = layer.open_stream();
        layer.set_reuse_address(listener);
        layer.listen(listener, 0, true);
        // The port is known before the thread starts, and the socket is already listening, so
        // netburn may connect before accept is reached.
        port = layer.bound_port(listener);
        thread = std::thread([this, server_port] {
            std::string host;
            unsigned peer;
            const int client = layer.accept(listener, host, peer);
            const int server = layer.open_stream();
            uint32_t address = 0;
            std::string error;
            layer.resolve("127.0.0.1", address, error);
            layer.connect(server, address, server_port);
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            std::string tail;
            char block[65536];
            for (;;) {
                if (poll(fds, 2, -1) < 0) break;
                // Any event counts, not just POLLIN: a hang-up also leads to receive, whose result
                // of 0 or less ends the loop.
                if (fds[0].revents) {
                    const long n = layer.receive(client, block, sizeof block);
                    if (n <= 0) break;
                    to_server += n;
                    // A request ends with its END_BUF line.
                    tail.append(block, size_t(n));
                    // The marker is 9 characters long. Stepping 8 lands on its closing newline,
                    // which may also be the opening newline of the next marker.
                    for (size_t at = 0; (at = tail.find("\nEND_BUF\n", at)) != std::string::npos; at += 8) ++requests;
                    // Keeping 8 characters, one fewer than the marker, finds a marker split over
                    // two receives without counting a complete one twice.
                    tail.erase(0, tail.size() > 8 ? tail.size() - 8 : 0);
                    layer.send_all(server, block, size_t(n));
                }
                if (fds[1].revents) {
                    const long n = layer.receive(server, block, sizeof block);
                    if (n <= 0) break;
                    from_server += n;
                    layer.send_all(client, block, size_t(n));
                }
            }
            layer.close(client);
            layer.close(server);
        });
    }
    ~Relay() {
        thread.join();
        layer.close(listener);
    }
};

struct Figures {
    double seconds = 0;
    long netburn_kb = 0;
};
std::map<std::string, Figures> figures;

void burn(benchmark::State& state, bool switches, int count, int limit) {
    Fabric& f = fabric();
    const std::string devices = f.dir + (switches ? "/switches" : "/adapters") + std::to_string(count);
    std::string list, targets;
    for (int i = 0; i < count; ++i) {
        const uint64_t g = switches ? switch_guid(i) : adapter_guid(i);
        // A switch line reads "sw1,node=0x2c90010000100,sys=0x2c90010000103", an adapter line is
        // the bare name. The targets are the same GUIDs in hex without a prefix, joined by commas:
        // "2c90000100000,2c90000100100".
        list += switches ? format_text("%s,node=0x%llx,sys=0x%llx\n", switch_name(i).c_str(),
                                       static_cast<unsigned long long>(g), static_cast<unsigned long long>(g + 3))
                         : adapter(i) + "\n";
        targets += format_text(i ? ",%llx" : "%llx", static_cast<unsigned long long>(g));
    }
    write_text(devices, list);
    Figures got;
    long requests = 0, to_server = 0, from_server = 0, korvasim_kb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset(switches, count);
        Child korvasim(bin_path("korvasim"),
                       {"--port", "0", "--multi-max", std::to_string(limit), "--devices", devices});
        // It lists the devices it serves, then says where it listens.
        unsigned port = 0;
        // Lines that don't match leave port at 0, so the loop ends at the listening line or when
        // korvasim closes its output.
        for (std::string line; port == 0 && korvasim.line(line);)
            sscanf(line.c_str(), "korvasim: listening on port %u", &port);
        if (port == 0) {
            long ignored = 0;
            kill(korvasim.pid, SIGTERM);
            korvasim.wait(ignored);
            state.SkipWithError("korvasim did not start");
            return;
        }
        Relay relay(port);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        // netburn gets the relay's port, not korvasim's, so that its traffic is counted.
        Child netburn(bin_path("netburn"), {"-f", switches ? f.switch_image : f.adapter_image, "-s",
                                            "IB:127.0.0.1:" + std::to_string(relay.port), "-g", targets});
        const int status = netburn.wait(got.netburn_kb);
        got.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        // The signal must come before wait, which reads until korvasim closes its output, and a
        // running server keeps that open.
        kill(korvasim.pid, SIGTERM);
        korvasim.wait(korvasim_kb);
        requests = relay.requests;
        to_server = relay.to_server;
        from_server = relay.from_server;
        // The library expects the timer to be running when control returns to the loop head.
        state.ResumeTiming();
        if (status != 0) state.SkipWithError("netburn failed");
    }
    // Keys look like "adapters/64/64", devices then limit; main finds its baseline by the same
    // pattern.
    figures[(switches ? "switches/" : "adapters/") + std::to_string(count) + "/" + std::to_string(limit)] = got;
    state.counters["seconds"] = got.seconds;
    state.counters["requests"] = double(requests);
    state.counters["requests_per_device"] = double(requests) / count;
    state.counters["bytes_to_server"] = double(to_server);
    state.counters["bytes_from_server"] = double(from_server);
    state.counters["netburn_peak_rss_kb"] = double(got.netburn_kb);
    state.counters["korvasim_peak_rss_kb"] = double(korvasim_kb);
}

// Arguments: devices, and the server's multi-device limit (a request names at
// most that many devices, so netburn works through larger sets in groups one
// after another).
void BM_BurnAdapters(benchmark::State& state) { burn(state, false, int(state.range(0)), int(state.range(1))); }
void BM_BurnSwitches(benchmark::State& state) { burn(state, true, int(state.range(0)), int(state.range(1))); }

}  // namespace

// The one-device run supplies the baseline for main. With 1024 devices, a limit of 64 means 16
// groups and a limit of 512 means 2. Real time is used because the work happens in child
// processes, whose CPU time this process's own clock does not show.
BENCHMARK(BM_BurnAdapters)
    ->ArgNames({"devices", "limit"})
    ->Args({1, DEFAULT_LIMIT})
    ->Args({64, DEFAULT_LIMIT})
    ->Args({256, DEFAULT_LIMIT})
    ->Args({MAX_ADAPTERS, DEFAULT_LIMIT})
    ->Args({MAX_ADAPTERS, MAX_ADAPTERS / 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_BurnSwitches)
    ->ArgNames({"devices", "limit"})
    ->Args({SWITCHES, DEFAULT_LIMIT})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto one = figures.find("adapters/1/" + std::to_string(DEFAULT_LIMIT));
    for (const auto& [name, f] : figures) {
        // Without the baseline, for example when a filter left it out, nothing is printed; testing
        // for end first also keeps one->first valid.
        if (one == figures.end() || name == one->first) continue;
        // The memory limit is printed for comparison and does not affect the exit status: a
        // baseline of 5000 KB and an image of 1000 KB give 2 x 5000 + 1000 = 11000 KB. Switch runs
        // are set against the same adapter baseline and adapter image size.
        printf("%s / adapters/1: time %.2f (%.2f s / %.2f s), netburn peak RSS %ld KB against %ld KB at one device "
               "(limit 2 x that + image %zu KB = %ld KB)\n",
               name.c_str(), f.seconds / one->second.seconds, f.seconds, one->second.seconds, f.netburn_kb,
               one->second.netburn_kb, fabric().adapter_image_bytes / 1024,
               2 * one->second.netburn_kb + long(fabric().adapter_image_bytes / 1024));
    }
    benchmark::Shutdown();
    return 0;
}
