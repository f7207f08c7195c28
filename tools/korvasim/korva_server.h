// KorvaServer: a TCP server that speaks the remote burner's protocol and
// performs its reads, writes and erases on simulated devices. It serves one
// client at a time, several in sequence, until stop(). The devices of one
// request are worked on at the same time, each on its own thread. A device
// stays open (holding its flash semaphore) from the first request of a client
// session that reaches it until the session ends or an access to it fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/last_error.h"
#include "netburn/socket_layer.h"
#include "tools/korvasim/served_device.h"
#include "tools/korvasim/worker_pool.h"

struct ServerOptions {
    unsigned port = 0;
    unsigned multi_max = 64;  // 0: the question is answered with an error
    std::string ifc_version = "2.2";
    bool split = false;
    std::vector<std::string> fail_devices;
    std::map<std::string, unsigned> unreachable_after;  // device name: requests it still answers
    long drop_after = -1;                               // requests answered before the connection is dropped
};

class KorvaServer : public LastError {
public:
    KorvaServer(std::vector<ServedDevice> devices, ServerOptions options);
    ~KorvaServer();

    // Binds and listens; port() then tells the port.
    bool listen();
    unsigned port() const { return port_; }
    // Serves clients until stop(); true when it ended through stop().
    bool serve();
    // Ends serve() from another thread or a signal handler.
    void stop();

    // Requests answered since the server started.
    long requests() const { return requests_; }

    // The answer to one request text (what a session sends back).
    std::string answer(const std::string& request);
    // Closes every device the session holds open.
    void close_devices();

private:
    struct Target;
    struct OpenDevice;
    std::string device_list() const;
    std::string multi_request(const std::vector<std::string>& words, const std::string& request);
    const ServedDevice* find(uint64_t guid) const;

    std::vector<ServedDevice> devices_;
    std::unordered_map<uint64_t, const ServedDevice*> by_guid_;  // node and port GUIDs
    ServerOptions options_;
    SocketLayer layer_;
    int listener_;
    std::atomic<int> client_;
    std::atomic<bool> stopping_{false};
    unsigned port_ = 0;
    long requests_ = 0;
    std::map<std::string, unsigned> device_requests_;
    std::map<const ServedDevice*, std::unique_ptr<OpenDevice>> open_;
    WorkerPool pool_;
};
