// Test fixtures of the remote burner: a simulated fabric served in process by
// korvasim on a thread, and a fake server that answers by a script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "common/sleep.h"
#include "netburn/client_socket.h"
#include "korva/korva_error.h"
#include "tests/support/hca_image.h"
#include "tests/support/korva_raised.h"
#include "tests/support/sim_dir.h"
#include "tools/korvasim/korva_server.h"

// korvasim on a thread of this process, over the devices of the test's
// simulator directory, with the flash waits on a virtual clock.
class InProcessKorva {
public:
    InProcessKorva(const std::vector<std::string>& devices, ServerOptions options = {}) {
        set_clock(&clock_);
        std::vector<ServedDevice> served;
        LastError err;
        for (const std::string& text : devices) {
            ServedDevice d;
            EXPECT_TRUE(parse_served_device(text, d, err)) << err.err();
            EXPECT_TRUE(complete_served_device(d, err)) << err.err();
            served.push_back(d);
        }
        server_ = std::make_unique<KorvaServer>(served, options);
        EXPECT_TRUE(server_->listen()) << server_->err();
        thread_ = std::thread([this] { server_->serve(); });
    }
    ~InProcessKorva() {
        server_->stop();
        thread_.join();
        set_clock(nullptr);
    }
    unsigned port() const { return server_->port(); }
    std::string text() const { return "IB:127.0.0.1:" + std::to_string(port()); }

private:
    VirtualClock clock_;
    std::unique_ptr<KorvaServer> server_;
    std::thread thread_;
};

// A server that answers each request with what the script returns for it; an
// empty answer closes the connection instead.
class FakeKorva {
public:
    explicit FakeKorva(std::function<std::string(const std::string&)> script) {
        listener_ = layer_.open_stream();
        layer_.set_reuse_address(listener_);
        EXPECT_TRUE(layer_.listen(listener_, 0, true));
        port_ = layer_.bound_port(listener_);
        thread_ = std::thread([this, script] {
            std::string host;
            unsigned port;
            const int s = layer_.accept(listener_, host, port);
            ClientSocket session(layer_, s, host, port);
            try {
                for (;;) {
                    const std::string reply = script(session.receive());
                    if (reply.empty()) break;
                    session.send(reply);
                }
            } catch (const korva::KorvaError&) {
            }
        });
    }
    ~FakeKorva() {
        thread_.join();
        layer_.close(listener_);
    }
    std::string text() const { return "IB:127.0.0.1:" + std::to_string(port_); }

private:
    korva::SocketLayer layer_;
    int listener_ = -1;
    unsigned port_ = 0;
    std::thread thread_;
};

// A simulator directory with adapters that carry an image of their own GUIDs.
class FabricTest : public SimDirTest {
protected:
    // Node GUID guid, ports guid+1 and guid+2, system image guid+3.
    void make_adapter(const std::string& name, uint32_t dev_id, uint64_t guid, HcaImageRecipe recipe = {}) {
        const bool spi = dev_id == 24204 || dev_id == 25204;
        vtsim({"create", name, "--dev-id", std::to_string(dev_id), "--flash", spi ? "spi-4m" : "amd-4m"});
        recipe.guids = {guid, guid + 1, guid + 2, guid + 3};
        recipe.vsd = "VSD of " + name;
        write_file(file(name + ".bin"), build_hca_image(recipe).bytes);
        vtsim({"load", name, file(name + ".bin")});
    }
};
