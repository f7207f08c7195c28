// KorvaServer: a TCP server that speaks the remote burner's protocol and
// performs its reads, writes and erases on simulated devices. It serves one
// client at a time, several in sequence, until stop(); clients that come
// meanwhile wait their turn in a short queue, and those that find it full or
// wait too long are told that the server is busy. The devices of one request
// are worked on at the same time, each on its own thread. A device stays open
// (holding its flash semaphore) from the first request of a client session
// that reaches it until the session ends or an access to it fails.
//
// No client holds the server for longer than its deadlines: each request must
// arrive whole within one, from the moment the server waits for it, and each
// answer must be taken within another; a client that overruns either, or
// sends a request longer than the bound, is dropped and its devices closed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/last_error.h"
#include "korva/socket_layer.h"
#include "tools/korvasim/served_device.h"
#include "tools/korvasim/session_link.h"
#include "tools/korvasim/worker_pool.h"

struct ServerOptions {
    // The loopback unless asked otherwise: a client may erase any served flash.
    std::string address = "127.0.0.1";
    unsigned port = 0;
    unsigned multi_max = 64;  // 0: the question is answered with an error
    std::string ifc_version = "2.2";
    bool split = false;
    std::vector<std::string> fail_devices;
    std::map<std::string, unsigned> unreachable_after;  // device name: requests it still answers
    long drop_after = -1;                               // requests answered before the connection is dropped
    int request_ms = 60000;                             // to receive one whole request
    int answer_ms = 60000;                              // to send one answer
    // Shorter than the burner's wait for an answer, so that it hears why.
    int turn_ms = 20000;                   // a waiting client's longest wait for its turn
    unsigned queue = 8;                    // clients that may wait while another is served
    size_t max_request = size_t(32) << 20;  // bytes of one request, framing included
};

class KorvaServer : public LastError {
public:
    KorvaServer(std::vector<ServedDevice> devices, ServerOptions options);
    ~KorvaServer();

    // Binds and listens; port() then tells the port.
    bool listen();
    unsigned port() const { return port_; }
    // Whether hosts other than this one can reach the server.
    bool reachable_from_outside() const { return !loopback_; }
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
    struct OpenDevice;
    struct Operation;
    struct MultiRequest;
    static const Operation OPERATIONS[];
    using Clock = std::chrono::steady_clock;
    // A connection and when it came.
    struct Client {
        int socket = korva::SocketLayer::INVALID;
        Clock::time_point since;
    };
    // The connection a thread works on and when it must be done with its step.
    struct Watched {
        int socket = korva::SocketLayer::INVALID;
        Clock::time_point deadline = Clock::time_point::max();
    };

    void admit(int socket);
    void refuse_later(const Client& client);  // under mutex_
    void enforce_deadlines();
    void run_lane(std::deque<Client>& queue, Watched& watched, bool sessions);
    void serve_session(SessionLink& link);
    void refuse(SessionLink& link);
    void arm(Watched& watched, int ms);

    std::string device_list() const;
    // A multi-device request: parsed, faults injected, each device answered by
    // its operation's handler, the answers joined.
    std::string multi_request(const std::vector<std::string>& words, const std::string& request);
    // False with the error answer in refusal.
    bool parse_multi(const std::vector<std::string>& words, const std::string& request, MultiRequest& r,
                     std::string& refusal) const;
    std::map<const ServedDevice*, std::string> inject_faults(const MultiRequest& r);
    static std::string answer_device(const MultiRequest& r, const ServedDevice& d, OpenDevice& held);
    // The handlers, one per operation, each for one device; they run at the
    // same time for the devices of a request, so they touch only what they get.
    static std::string vsd_answer(const MultiRequest& r, const ServedDevice& d, OpenDevice& held);
    static std::string ack_answer(const MultiRequest& r, const ServedDevice& d, OpenDevice& held);
    static std::string burn_image_answer(const MultiRequest& r, const ServedDevice& d, OpenDevice& held);
    static std::string attribute_answer(const MultiRequest& r, const ServedDevice& d, OpenDevice& held);
    static std::string memory_answer(const MultiRequest& r, const ServedDevice& d, OpenDevice& held);
    const ServedDevice* find(uint64_t guid) const;

    std::vector<ServedDevice> devices_;
    std::unordered_map<uint64_t, const ServedDevice*> by_guid_;  // node and port GUIDs
    ServerOptions options_;
    korva::SocketLayer layer_;
    int listener_;
    std::atomic<bool> stopping_{false};
    unsigned port_ = 0;
    bool loopback_ = true;
    std::atomic<long> requests_{0};

    // The queues and the watched connections, shared by the accepting thread,
    // the session thread and the refusing thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Client> waiting_, refused_;
    Watched serving_, refusing_;
    bool ending_ = false;
    std::map<std::string, unsigned> device_requests_;
    std::map<const ServedDevice*, std::unique_ptr<OpenDevice>> open_;
    WorkerPool pool_;
};
