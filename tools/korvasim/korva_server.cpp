#include "tools/korvasim/korva_server.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <thread>

#include "common/be_words.h"
#include "common/numbers.h"
#include "korva/answers.h"
#include "korva/requests.h"
#include "korva/wire_numbers.h"
#include "tools/korvasim/device_access.h"
#include "tools/korvasim/korvasim_messages.h"

using korva::SocketLayer;
using korva::target_error;

namespace {

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The error answers that quote what the client sent.
std::string unknown_request(const std::string& request) {
    return korva::error_answer(1, format_text(korvasim_msg::TXT_UNKNOWN_REQUEST, request.c_str()));
}

std::string malformed_request(const std::string& request) {
    return korva::error_answer(2, format_text(korvasim_msg::TXT_BAD_REQUEST, request.c_str()));
}

// Opens a device's flash or EEPROMs; on failure the answer tells why.
template <typename Memory>
bool open_device(std::unique_ptr<Memory>& held, const std::string& name, std::string& answer) {
    auto memory = std::make_unique<Memory>();
    if (!memory->open(name)) {
        answer = target_error(7, memory->err_text());
        return false;
    }
    held = std::move(memory);
    return true;
}

}  // namespace

// What a session holds open of a device; empty until a request reaches it.
struct KorvaServer::OpenDevice {
    std::unique_ptr<AdapterFlash> flash;
    std::unique_ptr<SwitchEeproms> eeproms;
};

KorvaServer::KorvaServer(std::vector<ServedDevice> devices, ServerOptions options)
    : devices_(std::move(devices)), options_(std::move(options)), layer_(-1), listener_(SocketLayer::INVALID) {
    // A request names each of its devices by GUID, and a fabric has thousands;
    // the first device that has a GUID keeps it.
    for (const ServedDevice& d : devices_) {
        by_guid_.emplace(d.node_guid, &d);
        for (uint64_t port : d.port_guids) by_guid_.emplace(port, &d);
    }
}

KorvaServer::~KorvaServer() { layer_.close(listener_); }

void KorvaServer::close_devices() { open_.clear(); }

bool KorvaServer::listen() {
    uint32_t address = 0;
    std::string error;
    if (!layer_.resolve(options_.address, address, error))
        return fail(korvasim_msg::ERR_LISTEN_ADDRESS, options_.address.c_str(), error.c_str());
    // 127.0.0.0/8; the address is in network order, its first byte first.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&address);
    loopback_ = bytes[0] == 127;
    listener_ = layer_.open_stream();
    if (listener_ == SocketLayer::INVALID || !layer_.set_reuse_address(listener_) ||
        !layer_.listen_on(listener_, address, options_.port))
        return fail(korvasim_msg::ERR_LISTEN, options_.address.c_str(), options_.port,
                    layer_.error_text(layer_.last_error()).c_str());
    port_ = layer_.bound_port(listener_);
    return true;
}

// Safe in a signal handler: the accepting thread wakes and ends the rest.
void KorvaServer::stop() {
    stopping_ = true;
    layer_.shutdown(listener_);
}

bool KorvaServer::serve() {
    std::thread sessions([this] { run_lane(waiting_, serving_, true); });
    std::thread refusals([this] { run_lane(refused_, refusing_, false); });
    // How often deadlines are looked at while a client is connected.
    constexpr int TICK_MS = 50;
    while (!stopping_) {
        bool connected;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connected = serving_.socket != SocketLayer::INVALID || refusing_.socket != SocketLayer::INVALID ||
                        !waiting_.empty() || !refused_.empty();
        }
        const SocketLayer::Wait wait = SocketLayer(connected ? TICK_MS : -1).wait_readable(listener_);
        if (stopping_) break;
        enforce_deadlines();
        if (wait != SocketLayer::Wait::READY) continue;
        std::string host;
        unsigned peer_port = 0;
        const int s = layer_.accept(listener_, host, peer_port);
        if (s != SocketLayer::INVALID) admit(s);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        for (const Watched* w : {&serving_, &refusing_})
            if (w->socket != SocketLayer::INVALID) layer_.shutdown(w->socket);
    }
    wake_.notify_all();
    sessions.join();
    refusals.join();
    for (std::deque<Client>* queue : {&waiting_, &refused_})
        for (const Client& c : *queue) layer_.close(c.socket);
    waiting_.clear();
    refused_.clear();
    return stopping_;
}

// A client waits its turn while the queue has room; one more than that is
// refused at once, and when even the refusals pile up, closed.
void KorvaServer::admit(int socket) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool idle = serving_.socket == SocketLayer::INVALID && waiting_.empty();
        if (idle || waiting_.size() < options_.queue) waiting_.push_back({socket, Clock::now()});
        else refuse_later({socket, Clock::now()});
    }
    wake_.notify_all();
}

void KorvaServer::refuse_later(const Client& client) {
    // Each refusal is short, but a flood of them must not pile up either.
    constexpr size_t MAX_REFUSALS = 16;
    if (refused_.size() < MAX_REFUSALS) refused_.push_back(client);
    else layer_.close(client.socket);
}

void KorvaServer::enforce_deadlines() {
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Watched* w : {&serving_, &refusing_}) {
            if (w->socket == SocketLayer::INVALID || now < w->deadline) continue;
            layer_.shutdown(w->socket);
            w->deadline = Clock::time_point::max();
        }
        while (!waiting_.empty() && now - waiting_.front().since >= std::chrono::milliseconds(options_.turn_ms)) {
            refuse_later(waiting_.front());
            waiting_.pop_front();
        }
    }
    wake_.notify_all();
}

void KorvaServer::arm(Watched& watched, int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    watched.deadline = ms < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(ms);
}

// One thread per queue takes its clients in turn; the accepting thread
// watches the one it works on.
void KorvaServer::run_lane(std::deque<Client>& queue, Watched& watched, bool sessions) {
    for (;;) {
        Client client;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return ending_ || !queue.empty(); });
            if (ending_) return;
            client = queue.front();
            queue.pop_front();
            watched.socket = client.socket;
            watched.deadline = Clock::time_point::max();
        }
        {
            SessionLink link(layer_, client.socket, options_.max_request);
            if (sessions) serve_session(link);
            else refuse(link);
        }
        {
            // Under the lock, so that no deadline shuts down a socket number
            // that the next connection may already have.
            std::lock_guard<std::mutex> lock(mutex_);
            watched.socket = SocketLayer::INVALID;
            layer_.close(client.socket);
        }
    }
}

void KorvaServer::serve_session(SessionLink& link) {
    for (;;) {
        arm(serving_, options_.request_ms);
        std::string request;
        const SessionLink::Got got = link.receive(request);
        if (got == SessionLink::Got::TOO_LONG) {
            arm(serving_, options_.answer_ms);
            link.send(korva::error_answer(7, format_text(korvasim_msg::TXT_TOO_LONG, options_.max_request)), false);
        }
        if (got != SessionLink::Got::MESSAGE) break;
        arm(serving_, -1);
        if (options_.drop_after >= 0 && requests_ >= options_.drop_after) break;
        ++requests_;
        const std::string reply = answer(request);
        arm(serving_, options_.answer_ms);
        if (!link.send(reply, options_.split)) break;
    }
    // Before the next client, so that local tools can reach the devices
    // as soon as the burner is done.
    close_devices();
}

// A client that cannot be served hears so for each request it sends.
void KorvaServer::refuse(SessionLink& link) {
    arm(refusing_, options_.request_ms);
    std::string request;
    while (link.receive(request) == SessionLink::Got::MESSAGE && link.send(korva::error_answer(6, korvasim_msg::TXT_BUSY), false)) {
    }
}

const ServedDevice* KorvaServer::find(uint64_t guid) const {
    const auto d = by_guid_.find(guid);
    return d == by_guid_.end() ? nullptr : d->second;
}

std::string KorvaServer::device_list() const {
    std::vector<std::string> records;
    size_t lid = 1;
    for (const ServedDevice& d : devices_) {
        for (size_t p = 0; p < d.port_guids.size(); ++p) {
            korva::DeviceRecord r;
            r.name = d.name;
            r.tcp_port = port_;
            r.sys_guid = d.sys_guid;
            r.node_guid = d.node_guid;
            r.port_guid = d.port_guids[p];
            r.ports = d.port_guids.size();
            r.text7 = format_text("VT%u %s", d.dev_id, d.is_switch ? "switch" : "adapter");
            r.port_number = p + 1;
            r.text9 = format_text("lid %zu", lid++);
            records.push_back(korva::record_element(r));
        }
    }
    return korva::join_elements(records);
}

std::string KorvaServer::answer(const std::string& request) {
    const std::vector<std::string> words = words_of(request);
    if (words.empty()) return unknown_request(request);
    const std::string& op = words[0];
    if (op == korva::MULTI_MAX_GET) {
        if (options_.multi_max == 0) return korva::error_answer(4, korvasim_msg::TXT_NO_MULTI_MAX);
        return std::to_string(options_.multi_max);
    }
    if (op == korva::IFC_VERSION) return options_.ifc_version;
    if (op == korva::GET_DEVICE_BY_TYPE) {
        if (words.size() != 2 || words[1] != korva::DEVICE_TYPE)
            return malformed_request(request);
        return device_list();
    }
    if (op == korva::request_name(korva::OP_BSN_GET, "")) {
        uint64_t guid = 0;
        if (words.size() != 2 || !korva::parse_guid(words[1], guid))
            return malformed_request(request);
        const ServedDevice* d = find(guid);
        if (!d) return korva::error_answer(5, korvasim_msg::TXT_UNKNOWN_GUID);
        return d->bsn;
    }
    return multi_request(words, request);
}

// An operation of a multi-device request and the handler that gives one
// device's answer.
struct KorvaServer::Operation {
    int op;
    bool one_ack;  // all devices' "ACK" is answered as one "ACK"
    std::string (*handle)(const MultiRequest&, const ServedDevice&, OpenDevice&);
};

const KorvaServer::Operation KorvaServer::OPERATIONS[] = {
    {korva::OP_WRITE, true, &KorvaServer::memory_answer},
    {korva::OP_READ, false, &KorvaServer::memory_answer},
    {korva::OP_ERASE_SECTOR, true, &KorvaServer::memory_answer},
    {korva::OP_START, true, &KorvaServer::ack_answer},
    {korva::OP_STOP, true, &KorvaServer::ack_answer},
    {korva::OP_BURN_IMAGE, false, &KorvaServer::burn_image_answer},
    {korva::OP_GET_ATTR, false, &KorvaServer::attribute_answer},
    {korva::OP_GET_VSD, false, &KorvaServer::vsd_answer},
};

// A multi-device request as the client sent it.
struct KorvaServer::MultiRequest {
    const Operation* op = nullptr;
    std::string kind;                           // "Flash", "I2c", or none
    std::vector<const ServedDevice*> targets;   // in the request's order; none for an unknown GUID
    std::vector<std::string> args;              // the words after the GUIDs
    uint32_t dev = 0, size = 0, offset = 0;     // the address part
    std::vector<uint8_t> data;                  // a write's bytes
};

std::string KorvaServer::multi_request(const std::vector<std::string>& words, const std::string& request) {
    MultiRequest r;
    std::string refusal;
    if (!parse_multi(words, request, r, refusal)) return refusal;
    std::map<const ServedDevice*, std::string> answers = inject_faults(r);

    std::vector<std::function<void()>> jobs;
    for (auto& [d, a] : answers) {
        if (!a.empty()) continue;
        std::unique_ptr<OpenDevice>& held = open_[d];
        if (!held) held = std::make_unique<OpenDevice>();
        jobs.push_back([&r, d = d, &a = a, &held = *held] { a = answer_device(r, *d, held); });
    }
    pool_.run(jobs);

    std::vector<std::string> elements;
    bool all_ack = true;
    for (const ServedDevice* d : r.targets) {
        elements.push_back(d ? answers[d] : target_error(1, korvasim_msg::TXT_UNKNOWN_GUID));
        all_ack = all_ack && elements.back() == korva::ACK;
    }
    if (all_ack && r.op->one_ack) return korva::ACK;
    return korva::join_elements(elements);
}

bool KorvaServer::parse_multi(const std::vector<std::string>& words, const std::string& request, MultiRequest& r,
                              std::string& refusal) const {
    refusal = unknown_request(request);
    int op = 0;
    if (!korva::parse_request_name(words[0], op, r.kind) || !korva::op_info(op).multi) return false;
    for (const Operation& o : OPERATIONS)
        if (o.op == op) r.op = &o;
    if (!r.op) return false;

    refusal = malformed_request(request);
    uint32_t count = 0;
    if (words.size() < 2 || !parse_dec_u32(words[1].c_str(), count) || words.size() < 2 + size_t(count))
        return false;
    if (options_.multi_max == 0 ? count > 1 : count > options_.multi_max) {
        refusal = korva::error_answer(3, format_text(korvasim_msg::TXT_MULTI_MAX, count, options_.multi_max));
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t guid = 0;
        if (!korva::parse_guid(words[2 + i], guid)) return false;
        r.targets.push_back(find(guid));
    }
    r.args.assign(words.begin() + 2 + count, words.end());

    using korva::AddressPart;
    const AddressPart address = korva::op_info(r.op->op).address;
    if (address == AddressPart::NONE) return true;
    const std::vector<std::string>& args = r.args;
    const bool sized = address != AddressPart::AT;
    if (args.size() < (sized ? 3u : 2u) || !korva::parse_word(args[0], r.dev) ||
        (sized && !parse_dec_u32(args[1].c_str(), r.size)) || !korva::parse_word(args[sized ? 2 : 1], r.offset))
        return false;
    // The words that carry the bytes must be countable without wrapping.
    if (r.size > UINT32_MAX - 3) return false;
    if (address != AddressPart::DATA) return true;
    if (args.size() != 3 + (size_t(r.size) + 3) / 4) return false;
    for (size_t i = 3; i < args.size(); ++i) {
        uint32_t w = 0;
        if (!korva::parse_word(args[i], w)) return false;
        append_be32(r.data, w);
    }
    r.data.resize(r.size);
    return true;
}

// Each device once, however many of its GUIDs the request names; a device
// that an injected fault answers has its answer already.
std::map<const ServedDevice*, std::string> KorvaServer::inject_faults(const MultiRequest& r) {
    std::map<const ServedDevice*, std::string> answers;
    for (const ServedDevice* d : r.targets)
        if (d) answers[d];
    for (auto& [d, a] : answers) {
        const bool failing = std::count(options_.fail_devices.begin(), options_.fail_devices.end(), d->name) > 0;
        auto limit = options_.unreachable_after.find(d->name);
        const bool gone = limit != options_.unreachable_after.end() && device_requests_[d->name]++ >= limit->second;
        if (failing)
            a = target_error(4, korvasim_msg::TXT_INJECTED);
        else if (gone)
            a = target_error(6, korvasim_msg::TXT_UNREACHABLE);
    }
    return answers;
}

std::string KorvaServer::answer_device(const MultiRequest& r, const ServedDevice& d, OpenDevice& held) {
    if (!r.kind.empty() && (r.kind == korva::KIND_I2C) != d.is_switch) return target_error(2, korvasim_msg::TXT_WRONG_KIND);
    return r.op->handle(r, d, held);
}

std::string KorvaServer::vsd_answer(const MultiRequest&, const ServedDevice& d, OpenDevice&) {
    // The burner would fail the whole request on an answer it cannot split.
    return korva::fits_in_braces(d.vsd) ? korva::element(d.vsd) : target_error(8, korvasim_msg::TXT_VSD_NOT_CARRIED);
}

std::string KorvaServer::ack_answer(const MultiRequest&, const ServedDevice&, OpenDevice&) { return korva::ACK; }

std::string KorvaServer::burn_image_answer(const MultiRequest&, const ServedDevice&, OpenDevice&) {
    return target_error(3, korvasim_msg::TXT_NOT_SUPPORTED);
}

std::string KorvaServer::attribute_answer(const MultiRequest& r, const ServedDevice& d, OpenDevice& held) {
    if (d.is_switch)
        return target_error(3, format_text(korvasim_msg::TXT_NOT_FOR_SWITCH, korva::op_info(r.op->op).name));
    std::string a;
    if (!held.flash && !open_device(held.flash, d.name, a)) return a;
    const std::string attribute = r.args.empty() ? "" : r.args[0];
    if (attribute == korva::ATTR_SECTOR_SIZE) return std::to_string(held.flash->sector_size());
    if (attribute == korva::ATTR_SIZE) return std::to_string(held.flash->size());
    return target_error(3, format_text(korvasim_msg::TXT_BAD_ATTRIBUTE, attribute.c_str()));
}

// Reads, writes and erases: a switch's EEPROMs by I2C address, an adapter's
// flash at device address 0.
std::string KorvaServer::memory_answer(const MultiRequest& r, const ServedDevice& d, OpenDevice& held) {
    const int op = r.op->op;
    std::vector<uint8_t> bytes;
    bool ok = true;
    std::string failure, a;
    if (d.is_switch) {
        if (op != korva::OP_READ && op != korva::OP_WRITE)
            return target_error(3, format_text(korvasim_msg::TXT_NOT_FOR_SWITCH, korva::op_info(op).name));
        // An I2C address has seven bits; a wider one would reach another EEPROM.
        if (r.dev > 0x7F) return target_error(3, format_text(korvasim_msg::TXT_BAD_ADDRESS, r.dev));
        if (!held.eeproms && !open_device(held.eeproms, d.name, a)) return a;
        SwitchEeproms& eeproms = *held.eeproms;
        ok = op == korva::OP_READ ? eeproms.read(uint8_t(r.dev), r.offset, r.size, bytes)
                                  : eeproms.write(uint8_t(r.dev), r.offset, r.data);
        failure = eeproms.err_text();
        // A failed device is opened afresh by its next request, as after a power cut it must be.
        if (!ok) held.eeproms.reset();
    } else {
        if (r.dev != 0) return target_error(3, format_text(korvasim_msg::TXT_BAD_ADDRESS, r.dev));
        if (!held.flash && !open_device(held.flash, d.name, a)) return a;
        AdapterFlash& flash = *held.flash;
        if (op == korva::OP_READ) ok = flash.read(r.offset, (r.size + 3) / 4 * 4, bytes);
        else if (op == korva::OP_WRITE) ok = flash.write(r.offset, r.data);
        else ok = flash.erase(r.offset);
        failure = flash.err_text();
        if (!ok) held.flash.reset();
    }
    if (!ok) return target_error(7, failure);
    if (op != korva::OP_READ) return korva::ACK;
    bytes.resize((bytes.size() + 3) / 4 * 4, 0xFF);
    std::vector<std::string> words;
    for (size_t i = 0; i < bytes.size(); i += 4) words.push_back(korva::word_text(get_be32(bytes.data() + i)));
    return korva::element(korva::join_elements(words));
}
