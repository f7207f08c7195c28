// The remote burner's handling of what a server answers, past the framing:
// the limit and version checks, the device table, the per-device elements of
// multi-device answers, read words, attributes and field queries.
//
// The input is the server's side of one session: its answers in order,
// separated by NUL bytes. A server on the loopback interface gives them one
// per request, whatever was asked, and closes the connection when they run
// out. The framing itself is fuzz_response's part.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "netburn/client_socket.h"
#include "netburn/device_map.h"
#include "korva/korva_error.h"
#include "netburn/rom_interface.h"

namespace {

korva::SocketLayer layer(100);
int listener = korva::SocketLayer::INVALID;
std::string server;

// One try of an operation: a raise ends it, not the session.
template <class F>
void attempt(F&& f) {
    try {
        f();
    } catch (const korva::KorvaError&) {
    }
}

void session(RomInterface& rom) {
    DeviceMap map;
    map.add(0x100000, 0);
    rom.SetAddressConvertor(&map);
    rom.Init(server, layer);
    const GuidSet table = rom.TableGuids();
    attempt([&] { rom.SetActiveDevices(table); });
    attempt([&] { rom.Start(); });
    attempt([&] { rom.Read(0x10, 10); });
    attempt([&] { rom.Write(0x20, {1, 2, 3, 4, 5}, true); });
    attempt([&] { rom.Erase(0x10000); });
    for (uint64_t guid : table) {
        for (int type = FIELD_SIGNATURE; type <= FIELD_VSD; ++type) {
            attempt([&] {
                std::vector<uint8_t> value;
                if (rom.GetField(guid, type, value) && value.size() != field_size(type)) __builtin_trap();
            });
        }
    }
    attempt([&] { rom.Stop(); });
}

// The scripted server. It reads requests by their end line and sends each
// answer in one frame of one write; it acknowledges at once what it reads, so
// that the client's lines, written one by one, are not held back waiting for
// a delayed acknowledgement (a few inputs a second instead of thousands).
void serve(int s, const std::vector<std::string>& answers) {
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string pending;
    size_t next = 0;
    char block[65536];
    for (;;) {
        setsockopt(s, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        const long n = layer.receive(s, block, sizeof block);
        if (n <= 0) return;
        pending.append(block, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::string reply;
            if (line == "TO_BE_CONT") reply = "NsContinue";
            else if (line != "END_BUF") continue;
            else if (next == answers.size()) return;
            else reply = answers[next++];
            const std::string frame = "NEW_BUF\n" + reply + "\nEND_BUF\n";
            if (!layer.send_all(s, frame.data(), frame.size())) return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    listener = layer.open_stream();
    if (listener == korva::SocketLayer::INVALID || !layer.listen(listener, 0, true)) std::abort();
    server = "IB:127.0.0.1:" + std::to_string(layer.bound_port(listener));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> answers(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) answers.emplace_back();
        else answers.back() += char(data[i]);
    }
    std::thread peer([&answers] {
        std::string host;
        unsigned port = 0;
        const int s = layer.accept(listener, host, port);
        if (s == korva::SocketLayer::INVALID) std::abort();
        serve(s, answers);
        layer.close(s);
    });
    {
        RemoteFlashInterface rom(5);
        attempt([&] { session(rom); });
    }
    peer.join();
    return 0;
}
