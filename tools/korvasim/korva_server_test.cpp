#include "tools/korvasim/korva_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <chrono>
#include <thread>

#include "korva/answers.h"
#include "netburn/client_socket.h"
#include "netburn/rom_interface.h"
#include "tests/support/korva_test_support.h"
#include "tests/support/sim_dir.h"
#include "tools/korvasim/device_access.h"

namespace {

const std::string ADAPTER = "0x0002c90000001000", SWITCH = "0x0002c90000002000";

class KorvaServerAnswers : public SimDirTest {
protected:
    void SetUp() override {
        SimDirTest::SetUp();
        vtsim({"create", "hca", "--dev-id", "23108", "--flash", "amd-1m"});
        vtsim({"create", "sw", "--dev-id", "47396"});
    }
    ServedDevice served(const std::string& text) {
        ServedDevice d;
        LastError err;
        EXPECT_TRUE(parse_served_device(text, d, err) && complete_served_device(d, err)) << err.err();
        return d;
    }
};

// Ranges a client names are checked before anything is sized or reached by
// them: a length past the memory once made the server allocate it whole.
TEST_F(KorvaServerAnswers, RangesOutsideTheMemoryAreRefused) {
    KorvaServer server({served("hca,node=" + ADAPTER + ",port=0x11,port=0x12,sys=0x13,bsn=A,vsd=V"),
                        served("sw,node=" + SWITCH + ",sys=0x23,bsn=B,vsd=W")},
                       ServerOptions{});
    const struct {
        std::string request, answer;
    } cases[] = {
        {"vsFlashReadMulti 1 " + ADAPTER + " 0x0 4 0xffffc", "{0xffffffff}"},
        {"vsFlashReadMulti 1 " + ADAPTER + " 0x0 8 0xffffc",
         "{TARGET_ERROR 7 {No memory for 0x8 bytes at offset 0xffffc}}"},
        {"vsFlashReadMulti 1 " + ADAPTER + " 0x0 4000000000 0x0",
         "{TARGET_ERROR 7 {No memory for 0xee6b2800 bytes at offset 0x0}}"},
        {"vsFlashReadMulti 1 " + ADAPTER + " 0x0 4294967295 0x0",
         "ERROR 2 {Malformed request: vsFlashReadMulti 1 " + ADAPTER + " 0x0 4294967295 0x0}"},
        {"vsI2cReadMulti 1 " + SWITCH + " 0x50 4 0xfffc", "{0xffffffff}"},
        {"vsI2cReadMulti 1 " + SWITCH + " 0x50 4000000000 0x0",
         "{TARGET_ERROR 7 {No memory for 0xee6b2800 bytes at offset 0x0}}"},
        {"vsI2cWriteMulti 1 " + SWITCH + " 0x50 4 0xfffe 0x1020304",
         "{TARGET_ERROR 7 {No memory for 0x4 bytes at offset 0xfffe}}"},
        {"vsI2cReadMulti 1 " + SWITCH + " 0xd0 4 0x0", "{TARGET_ERROR 3 {No memory at device address 0xd0}}"},
    };
    for (const auto& c : cases) EXPECT_EQ(server.answer(c.request), c.answer) << c.request;
}

// Each answer's elements as "count, then one element a line", or "not a list",
// as the burner's splitter reads them and as Tcl reads them.
std::string burner_reading(const std::string& answer) {
    try {
        const std::vector<std::string> elements = korva::Response::TclSplit(answer);
        std::string out = std::to_string(elements.size()) + "\n";
        for (const std::string& e : elements) out += e + "\n";
        return out;
    } catch (const korva::KorvaError&) {
        return "not a list\n";
    }
}

std::vector<std::string> tcl_readings(const std::vector<std::string>& answers, const std::string& dir) {
    const std::string script = dir + "/split.tcl", input = dir + "/answers";
    std::ofstream(script) << "fconfigure stdout -translation binary\n"
                             "set f [open [lindex $argv 0]]\n"
                             "fconfigure $f -translation binary\n"
                             "while {[gets $f line] >= 0} {\n"
                             "    if {[catch {llength $line} n]} { puts \"not a list\"; continue }\n"
                             "    puts $n\n"
                             "    foreach e $line { puts $e }\n"
                             "}\n";
    {
        std::ofstream out(input, std::ios::binary);
        for (const std::string& a : answers) out << a << "\n";
    }
    const RunResult r = run_program("/usr/bin/tclsh", {script, input});
    EXPECT_EQ(r.status, 0) << r.err;
    // Split the output back per answer by the counts it gives.
    std::vector<std::string> readings;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::string reading = line + "\n";
        if (line != "not a list")
            for (int n = std::stoi(line); n > 0 && std::getline(lines, line); --n) reading += line + "\n";
        readings.push_back(reading);
    }
    return readings;
}

// The splitter has no escape, so a VSD it cannot read back fails its own
// device only; what a client sent comes back quoted inside a list that both
// the burner and a Tcl peer read as the list it is.
TEST_F(KorvaServerAnswers, AnswersStayListsWhateverTheTextsHold) {
    const std::string NOT_CARRIED =
        "{TARGET_ERROR 8 {The VSD cannot travel in an answer: it has an unbalanced brace, a backslash before a "
        "brace or a line break}}";
    const struct {
        std::string vsd, answer;
    } vsds[] = {
        {"plain text", "{plain text}"},
        {"nested {pair} kept", "{nested {pair} kept}"},
        {"back\\slash", "{back\\slash}"},
        {"even \\\\{run}", "{even \\\\{run}}"},
        {"open { only", NOT_CARRIED},
        {"close } only", NOT_CARRIED},
        {"x} {y", NOT_CARRIED},
        {"esc \\{ brace", NOT_CARRIED},
        {"ends in \\", NOT_CARRIED},
        {"two\nlines", NOT_CARRIED},
    };
    std::vector<ServedDevice> devices;
    std::vector<std::string> requests, expected;
    for (size_t i = 0; i < std::size(vsds); ++i) {
        const std::string guid = format_text("0x%016llx", 0x100ull + i);
        devices.push_back(served("hca,node=" + guid + ",port=0x11,port=0x12,sys=0x13,bsn=A,vsd=x"));
        devices.back().vsd = vsds[i].vsd;
        requests.push_back("vsGetVsdMulti 1 " + guid);
        expected.push_back(vsds[i].answer);
    }
    // Three devices of one request, the unreadable one between the others.
    requests.push_back("vsGetVsdMulti 3 0x0000000000000100 0x0000000000000104 0x0000000000000101");
    expected.push_back("{plain text} " + NOT_CARRIED + " {nested {pair} kept}");
    const struct {
        std::string request, answer;
    } quoted[] = {
        {"foo}", "ERROR 1 {Unknown request: foo?}"},
        {"foo {bar} baz", "ERROR 1 {Unknown request: foo {bar} baz}"},
        {"{ x \\", "ERROR 1 {Unknown request: ? x ?}"},
        {"vsFlashReadMulti 1 0x{ 0x0 4 0x0", "ERROR 2 {Malformed request: vsFlashReadMulti 1 0x? 0x0 4 0x0}"},
        {"vsFlashGetAttrMulti 1 0x0000000000000100 }size",
         "{TARGET_ERROR 3 {Unknown attribute ?size}}"},
    };
    for (const auto& q : quoted) {
        requests.push_back(q.request);
        expected.push_back(q.answer);
    }
    KorvaServer server(devices, ServerOptions{});
    std::vector<std::string> answers;
    for (const std::string& r : requests) answers.push_back(server.answer(r));
    const std::vector<std::string> tcl = tcl_readings(answers, file("."));
    ASSERT_EQ(tcl.size(), answers.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i], expected[i]) << requests[i];
        EXPECT_NE(burner_reading(answers[i]), "not a list\n") << answers[i];
        EXPECT_EQ(burner_reading(answers[i]), tcl[i]) << answers[i];
    }
}

// Over the wire: the device whose VSD cannot travel fails alone.
TEST_F(KorvaServerAnswers, AnUnreadableVsdFailsItsDeviceOnly) {
    InProcessKorva korva({"hca,node=0x0002c90000001000,port=0x11,port=0x12,sys=0x13,bsn=A,vsd=x} {y",
                          "hca,node=0x0002c90000002000,port=0x21,port=0x22,sys=0x23,bsn=B,vsd=kept"});
    RemoteFlashInterface rom(5);
    rom.SetActiveDevices({0x0002c90000001000, 0x0002c90000002000});
    rom.Init(korva.text());
    testing::internal::CaptureStdout();
    EXPECT_EQ(rom.GetVsd(0x0002c90000001000), "");
    EXPECT_EQ(rom.GetVsd(0x0002c90000002000), "kept");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\r-E- BURN FAILED:0x0002c90000001000:The VSD cannot travel in an answer: it has an unbalanced "
              "brace, a backslash before a brace or a line break\n");
    EXPECT_EQ(rom.ActiveDevices(), GuidSet{0x0002c90000002000});
}

const std::string HCA = "hca,node=" + ADAPTER + ",port=0x11,port=0x12,sys=0x13,bsn=A,vsd=V";

// A client that the test drives line by line, waiting at most wait_ms for each byte.
std::unique_ptr<ClientSocket> client(unsigned port, int wait_ms = 10000) {
    auto c = std::make_unique<ClientSocket>(korva::SocketLayer(wait_ms));
    c->connect("127.0.0.1", port);
    return c;
}

// Asks until the answer is yes, for a minute at most: real time, as the
// server's deadlines do not run on the test's clock.
bool eventually(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Clients that stall, trickle or flood are dropped; those that come while
// another is served wait their turn or hear that the server is busy. The
// deadlines are short here, the waits for them long, so that a loaded machine
// only makes the tests slower.
class KorvaServerClients : public KorvaServerAnswers {};

TEST_F(KorvaServerClients, NoRequestHoldsTheServerPastItsDeadline) {
    ServerOptions options;
    options.request_ms = 300;
    InProcessKorva korva({HCA}, options);
    for (const bool trickle : {false, true}) {
        auto stalling = client(korva.port(), 50);
        stalling->sendLine("NEW_BUF");
        // Anything but the client's own short wait running out ends it.
        EXPECT_TRUE(eventually([&] {
            return raised([&] {
                       if (trickle) stalling->sendLine("x");
                       stalling->readLine();
                   }).find("timeout") == std::string::npos;
        })) << (trickle ? "trickling" : "silent");
        // The next client is served as usual (its one request is there at its turn).
        auto next = client(korva.port());
        next->send("vsMultiMaxGet");
        EXPECT_EQ(next->receive(), "64");
    }
}

// A client that asks for much and takes none of it is dropped, and the
// devices it held are free again for the local tools.
TEST_F(KorvaServerClients, AClientThatTakesNoAnswerLetsGoOfItsDevices) {
    ServerOptions options;
    options.answer_ms = 300;
    InProcessKorva korva({HCA}, options);
    auto hog = client(korva.port());
    // A first small read, answered, makes sure the session holds the device.
    hog->send("vsFlashReadMulti 1 " + ADAPTER + " 0x0 4 0x0");
    ASSERT_EQ(hog->receive(), "{0xffffffff}");
    // Sixteen copies of 256 KB, 11 MB of text: far more than the sockets
    // buffer for a client that reads nothing.
    std::string request = "vsFlashReadMulti 16 ";
    for (int i = 0; i < 16; ++i) request += ADAPTER + " ";
    hog->send(request + "0x0 262144 0x0");
    EXPECT_TRUE(eventually([] { return AdapterFlash().open("hca"); }));
}

TEST_F(KorvaServerClients, FurtherClientsWaitTheirTurnOrHearTheServerIsBusy) {
    const std::string BUSY = "ERROR 6 {Server busy with another client, try again later}";
    ServerOptions options;
    options.queue = 1;
    InProcessKorva korva({HCA}, options);
    auto first = std::make_unique<RemoteFlashInterface>(5);
    first->Init(korva.text());
    auto second = client(korva.port());
    second->send("vsMultiMaxGet");
    RemoteFlashInterface third(5);
    EXPECT_EQ(raised([&] { third.Init(korva.text()); }),
              "Server " + korva.text() + ": Cant get interface version. Got: " + BUSY);
    first.reset();
    EXPECT_EQ(second->receive(), "64");

    // One that waits longer than its turn may take hears so before it gives up.
    options.turn_ms = 300;
    InProcessKorva short_turns({HCA}, options);
    RemoteFlashInterface holding(5);
    holding.Init(short_turns.text());
    auto waiting = client(short_turns.port());
    waiting->send("vsMultiMaxGet");
    EXPECT_EQ(waiting->receive(), BUSY);
}

// However the bytes come, one request takes no more than the bound.
TEST_F(KorvaServerClients, ARequestPastTheBoundIsRefusedAndItsClientDropped) {
    ServerOptions options;
    options.max_request = 4096;
    InProcessKorva korva({HCA}, options);
    const std::string x3000(3000, 'x'), x5000(5000, 'x');
    const struct {
        const char* shape;
        std::vector<std::string_view> lines;
    } cases[] = {
        {"one long line", {"NEW_BUF", x5000}},
        {"many short lines", std::vector<std::string_view>(300, "a line of some length")},
        {"continued chunks", {"NEW_BUF", x3000, "TO_BE_CONT", "CONT_BUF", x3000, "END_BUF"}},
    };
    for (const auto& c : cases) {
        auto flooding = client(korva.port());
        flooding->sendLines(c.lines);
        std::string answer;
        do answer = flooding->receive();
        while (answer == "NsContinue");
        EXPECT_EQ(answer, "ERROR 7 {Request longer than 4096 bytes}") << c.shape;
        EXPECT_NE(raised([&] { flooding->receive(); }).find("Connection closed by peer."), std::string::npos)
            << c.shape;
    }
}

// The local address of the listening TCP socket on port, as the kernel
// shows it ("0100007F" is 127.0.0.1); empty when none listens there.
std::string listening_address(unsigned port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        char local[64] = {}, state[8] = {};
        unsigned local_port = 0;
        if (sscanf(line.c_str(), " %*u: %63[0-9A-F]:%x %*s %7s", local, &local_port, state) == 3 &&
            local_port == port && std::string(state) == "0A")
            return local;
    }
    return "";
}

// Every served device is open to whoever reaches the port, so the server is
// reached from this host only unless it is told otherwise.
TEST_F(KorvaServerAnswers, ListensOnTheLoopbackUnlessToldOtherwise) {
    const struct {
        const char* address;  // nullptr: the default
        const char* bound;
    } cases[] = {{nullptr, "0100007F"}, {"localhost", "0100007F"}, {"127.0.0.2", "0200007F"}};
    for (const auto& c : cases) {
        ServerOptions options;
        if (c.address) options.address = c.address;
        KorvaServer server({served("hca,node=" + ADAPTER + ",port=0x11,port=0x12,sys=0x13,bsn=A,vsd=V")}, options);
        ASSERT_TRUE(server.listen()) << server.err();
        EXPECT_EQ(listening_address(server.port()), c.bound) << (c.address ? c.address : "default");
        EXPECT_FALSE(server.reachable_from_outside());
    }
    ServerOptions options;
    options.address = "no-such-host.invalid";
    KorvaServer server({served("hca,node=" + ADAPTER + ",port=0x11,port=0x12,sys=0x13,bsn=A,vsd=V")}, options);
    EXPECT_FALSE(server.listen());
    EXPECT_EQ(std::string(server.err()).rfind("can't resolve the address to listen on, no-such-host.invalid: ", 0), 0u)
        << server.err();
}

}  // namespace
