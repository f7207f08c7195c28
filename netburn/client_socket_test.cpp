/*
 * Checks the client's framing, continuation, limits and connect errors over real loopback
 * connections. Each peer runs its script on its own thread while the test body drives a
 * ClientSocket, and raised errors are compared as text. The peer's destructor joins that thread,
 * so a client has to connect and the script must be able to finish. A socket declared after its
 * peer is destroyed first, which ends a read the script still waits in. Text captured by a script
 * is compared only after the peer's scope has closed.
 */
#include "netburn/client_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <unistd.h>

#include "korva/korva_error.h"

using korva::KorvaError;
using korva::SocketLayer;

namespace {

// A peer on a loopback port that plays a script against the client: it reads
// and writes raw bytes, so the test sees exactly what went over the wire.
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::function<void(ScriptedPeer&)> script) {
        // Port 0 lets the system pick a free port. The socket is listening before the thread
        // starts, so the test can connect at once, even if accept has not run yet.
        listener_ = layer_.open_stream();
        layer_.set_reuse_address(listener_);
        EXPECT_TRUE(layer_.listen(listener_, 0, true));
        port_ = layer_.bound_port(listener_);
        thread_ = std::thread([this, script] {
            std::string host;
            unsigned port;
            peer_ = layer_.accept(listener_, host, port);
            script(*this);
        });
    }
    ~ScriptedPeer() {
        // The join comes before the closes, since the script uses peer_ until it returns.
        thread_.join();
        layer_.close(peer_);
        layer_.close(listener_);
    }
    unsigned port() const { return port_; }

    void write(const std::string& bytes) { layer_.send_all(peer_, bytes.data(), bytes.size()); }
    // Reads until the text received ends with the given text; returns it all.
    std::string read_until(const std::string& end) {
        std::string got;
        char c;
        // One byte is read at a time, so nothing after the end text is swallowed and the next call
        // starts right behind it. A closed connection ends the loop with what came so far.
        while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
            if (layer_.receive(peer_, &c, 1) != 1) break;
            got += c;
        }
        return got;
    }
    void close() { layer_.shutdown(peer_); }

private:
    SocketLayer layer_;
    int listener_ = -1;
    int peer_ = -1;
    unsigned port_ = 0;
    std::thread thread_;
};

std::string raise_text(const std::function<void()>& f) {
    try {
        f();
    } catch (const KorvaError& e) {
        return e.message();
    }
    return "(nothing raised)";
}

TEST(ClientSocket, ReceiveDropsCarriageReturnsJoinsLinesAndRestartsOnNewBuf) {
    ScriptedPeer peer([](ScriptedPeer& p) {
        // The line feeds between 12 and 34 are framing, so the parts join to 1234. In the second
        // message the repeated NEW_BUF throws away "lost", while CONT_BUF retains "kept" and
        // appends to it.
        p.write("NEW_BUF\r\n12\r\n34\nEND_BUF\n");
        p.write("NEW_BUF\nlost\nNEW_BUF\nkept\nCONT_BUF\n!\nEND_BUF\n");
    });
    ClientSocket s;
    ASSERT_EQ(s.connect("127.0.0.1", peer.port()), 0);
    EXPECT_EQ(s.receive(), "1234");
    EXPECT_EQ(s.receive(), "kept!");
}

TEST(ClientSocket, ReceiveAnswersContinuationRequests) {
    std::string seen;
    {
        ScriptedPeer peer([&](ScriptedPeer& p) {
            p.write("NEW_BUF\nab\nTO_BE_CONT\n");
            seen = p.read_until("END_BUF\n");
            p.write("CONT_BUF\ncd\nEND_BUF\n");
        });
        ClientSocket s;
        s.connect("localhost", peer.port());
        EXPECT_EQ(s.receive(), "abcd");
    }
    EXPECT_EQ(seen, "NEW_BUF\nNsContinue\nEND_BUF\n");
}

TEST(ClientSocket, RespondSplitsLongMessagesWithTwoContinuationExchanges) {
    // With chunks of 4000 and no line feed to cut at, 9000 characters give pieces of 4000, 4000
    // and 1000, and so two continuation answers.
    const std::string message = std::string(4000, 'a') + std::string(4000, 'b') + std::string(1000, 'c');
    std::string wire;
    {
        ScriptedPeer peer([&](ScriptedPeer& p) {
            for (int i = 0; i < 2; ++i) {
                wire += p.read_until("TO_BE_CONT\n");
                p.write("NEW_BUF\nNsContinue\nEND_BUF\n");
            }
            wire += p.read_until("END_BUF\n");
        });
        ClientSocket s;
        s.connect("127.0.0.1", peer.port());
        s.Respond(message);
    }
    EXPECT_EQ(wire, "NEW_BUF\n" + std::string(4000, 'a') + "\nTO_BE_CONT\nCONT_BUF\n" + std::string(4000, 'b') +
                        "\nTO_BE_CONT\nCONT_BUF\n" + std::string(1000, 'c') + "\nEND_BUF\n");
}

TEST(ClientSocket, RespondCutsAtTheFirstLineFeedPastTheChunkAndSendsShortMessagesWhole) {
    // The line feed after these 4100 characters lies past the 4000 mark, so the first chunk grows
    // up to it and the second starts with it: hence the empty line after CONT_BUF. The 4000 q's
    // fit one chunk and need no answer.
    const std::string first = std::string(4100, 'x');
    std::string wire;
    {
        ScriptedPeer peer([&](ScriptedPeer& p) {
            wire += p.read_until("TO_BE_CONT\n");
            p.write("NEW_BUF\nNsContinue\nEND_BUF\n");
            wire += p.read_until("END_BUF\n");
            wire += p.read_until("END_BUF\n");
        });
        ClientSocket s;
        s.connect("127.0.0.1", peer.port());
        s.Respond(first + "\nyz");
        s.Respond(std::string(4000, 'q'));
    }
    EXPECT_EQ(wire, "NEW_BUF\n" + first + "\nTO_BE_CONT\nCONT_BUF\n\nyz\nEND_BUF\nNEW_BUF\n" + std::string(4000, 'q') +
                        "\nEND_BUF\n");
}

TEST(ClientSocket, RespondRefusesAWrongContinuationAnswer) {
    ScriptedPeer peer([](ScriptedPeer& p) {
        p.read_until("TO_BE_CONT\n");
        p.write("NEW_BUF\nACK\nEND_BUF\n");
    });
    ClientSocket s;
    s.connect("127.0.0.1", peer.port());
    // 5000 characters exceed one chunk, so the client has to wait for an answer; ACK is well
    // framed but is not the expected word.
    EXPECT_EQ(raise_text([&] { s.Respond(std::string(5000, 'm')); }),
              "Bus server protocol error: In ClientSocket::Respond(), After sending TO_BE_CONT, expected "
              "\"NsContinue\" from peer, bur received \"ACK\"");
}

TEST(ClientSocket, ReadFailuresNameTheServer) {
    {
        ScriptedPeer peer([](ScriptedPeer& p) {
            p.write("NEW_BUF\npart");
            p.close();
        });
        ClientSocket s;
        s.connect("127.0.0.1", peer.port());
        EXPECT_EQ(raise_text([&] { s.receive(); }),
                  "Failed remote read from server 127.0.0.1:" + std::to_string(peer.port()) +
                      ". Connection closed by peer.");
    }
    {
        // A peer that never ends its line: the line limit stops the read.
        ScriptedPeer peer([](ScriptedPeer& p) {
            const std::string block(1 << 20, 'z');
            // 17 blocks of 1 MiB pass the 16 MiB of MAX_LINE; 16 would be exactly at the limit and
            // not trip it.
            for (int i = 0; i < 17; ++i) p.write(block);
            p.close();
        });
        ClientSocket s;
        s.connect("127.0.0.1", peer.port());
        EXPECT_EQ(raise_text([&] { s.readLine(); }),
                  "Failed remote read from server 127.0.0.1:" + std::to_string(peer.port()) +
                      ". Response too large. Probably server is down.");
    }
}

TEST(ClientSocket, EachByteWaitsOnlyAsLongAsTheLayerSays) {
    ScriptedPeer peer([](ScriptedPeer& p) {
        p.write("NEW_BUF\n");
        // The connection stays open during this read, so the client sees silence and not a close.
        p.read_until("never");  // silent until the client gives up and closes
    });
    ClientSocket s{SocketLayer(50)};
    s.connect("127.0.0.1", peer.port());
    EXPECT_EQ(raise_text([&] { s.receive(); }),
              "Failed remote read: timeout while waiting for data from 127.0.0.1:" + std::to_string(peer.port()) + ".");
    s.shutdown();
}


// A response bounded in size and time: a peer that sends more than any request
// can need, or trickles its bytes each within the byte wait, is cut off.
TEST(ClientSocket, AResponseIsCutOffPastItsSizeOrItsDeadline) {
    // Declared before the peers, so that the flags outlive the threads that read them.
    std::atomic<bool> done{false}, stop_trickle{false};
    ScriptedPeer endless([&](ScriptedPeer& p) {
        p.write("NEW_BUF\n");
        for (int i = 0; i < 1000 && !done; ++i) p.write(std::string(1000, '7') + "\n");
    });
    ClientSocket s;
    s.connect("127.0.0.1", endless.port());
    EXPECT_EQ(raise_text([&] { s.receive({4096, -1}); }),
              "Failed remote read from server 127.0.0.1:" + std::to_string(endless.port()) +
                  ". Response too large. Probably server is down.");
    done = true;
    s.shutdown();

    ScriptedPeer trickle([&](ScriptedPeer& p) {
        p.write("NEW_BUF\n");
        for (int i = 0; i < 100 && !stop_trickle; ++i) {
            p.write("7");
            usleep(20000);
        }
    });
    ClientSocket t{SocketLayer(1000, 200)};
    t.connect("127.0.0.1", trickle.port());
    // A byte every 20 ms stays well inside the byte wait of 1000 ms, but the response is still
    // unfinished after 200 ms.
    EXPECT_EQ(raise_text([&] { t.receive({SIZE_MAX, 200}); }),
              "Failed remote read: no complete response from 127.0.0.1:" + std::to_string(trickle.port()) +
                  " within 0.2 seconds.");
    stop_trickle = true;
    t.shutdown();
}
TEST(ClientSocket, ConnectFailuresAndAMissingSocket) {
    ClientSocket s;
    // Only the start of the text is compared (rfind at 0), because the resolver's own words
    // follow.
    EXPECT_EQ(raise_text([&] { s.connect("no-such-host.invalid", 1); }).rfind(
                  "Failed getting IP address for server no-such-host.invalid: ", 0),
              0u);
    // A port nobody listens on: take a free one and close it again.
    SocketLayer layer;
    const int probe = layer.open_stream();
    layer.listen(probe, 0, true);
    const unsigned port = layer.bound_port(probe);
    layer.close(probe);
    // The first attempt failed while resolving, before the socket was connected, so s can be used
    // again.
    EXPECT_EQ(raise_text([&] { s.connect("127.0.0.1", port); }),
              "Failed connecting to 127.0.0.1:" + std::to_string(port) + " . Win socket error 111");
    ClientSocket adopted(SocketLayer(), SocketLayer::INVALID, "", 0);
    // Without a socket, connect returns 1 before it resolves anything.
    EXPECT_EQ(adopted.connect("127.0.0.1", port), 1);
}

}  // namespace
