#include "tools/korvasim/korva_server.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <thread>

#include "common/be_words.h"
#include "common/numbers.h"
#include "tools/korvasim/device_access.h"
#include "tools/korvasim/korvasim_messages.h"
#include "tools/korvasim/list_element.h"

namespace {

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool parse_guid(const std::string& text, uint64_t& guid) {
    return text.size() > 2 && text[0] == '0' && text[1] == 'x' && parse_hex_u64(text.c_str(), guid) == NumStatus::OK;
}

bool parse_hex(const std::string& text, uint32_t& value) {
    return text.size() > 2 && text[0] == '0' && text[1] == 'x' && parse_hex_u32(text.c_str(), value) == NumStatus::OK;
}

std::string target_error(int code, const std::string& text) {
    return format_text(korvasim_msg::TARGET_ERROR, code, braceable(text).c_str());
}

// The error answers that quote what the client sent.
std::string unknown_request(const std::string& request) {
    return format_text(korvasim_msg::ANS_UNKNOWN_REQUEST, braceable(request).c_str());
}

std::string malformed_request(const std::string& request) {
    return format_text(korvasim_msg::ANS_BAD_REQUEST, braceable(request).c_str());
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
            link.send(format_text(korvasim_msg::ANS_TOO_LONG, options_.max_request), false);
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
    while (link.receive(request) == SessionLink::Got::MESSAGE && link.send(korvasim_msg::ANS_BUSY, false)) {
    }
}

const ServedDevice* KorvaServer::find(uint64_t guid) const {
    const auto d = by_guid_.find(guid);
    return d == by_guid_.end() ? nullptr : d->second;
}

std::string KorvaServer::device_list() const {
    std::string list;
    unsigned lid = 1;
    for (const ServedDevice& d : devices_) {
        for (size_t p = 0; p < d.port_guids.size(); ++p) {
            if (!list.empty()) list += " ";
            list += format_text("{device %s %u 0x%016llx 0x%016llx 0x%016llx %zu {VT%u %s} %zu {lid %u}}",
                                d.name.c_str(), port_, static_cast<unsigned long long>(d.sys_guid),
                                static_cast<unsigned long long>(d.node_guid),
                                static_cast<unsigned long long>(d.port_guids[p]), d.port_guids.size(), d.dev_id,
                                d.is_switch ? "switch" : "adapter", p + 1, lid++);
        }
    }
    return list;
}

std::string KorvaServer::answer(const std::string& request) {
    const std::vector<std::string> words = words_of(request);
    if (words.empty()) return unknown_request(request);
    const std::string& op = words[0];
    if (op == "vsMultiMaxGet") {
        if (options_.multi_max == 0) return korvasim_msg::ANS_NO_MULTI_MAX;
        return std::to_string(options_.multi_max);
    }
    if (op == "IfcVersion") return options_.ifc_version;
    if (op == "NsGetDeviceByType") {
        if (words.size() != 2 || words[1] != "device")
            return malformed_request(request);
        return device_list();
    }
    if (op == "crBSNGet") {
        uint64_t guid = 0;
        if (words.size() != 2 || !parse_guid(words[1], guid))
            return malformed_request(request);
        const ServedDevice* d = find(guid);
        if (!d) return format_text(korvasim_msg::ANS_NO_SUCH_GUID, korvasim_msg::TXT_UNKNOWN_GUID);
        return d->bsn;
    }
    return multi_request(words, request);
}

// An operation of a multi-device request: what its request carries after the
// GUIDs, and the handler that gives one device's answer.
struct KorvaServer::Operation {
    enum class Address {
        NONE,
        AT,     // device address, offset
        RANGE,  // device address, byte count, offset
        DATA,   // the same and then the bytes, in words
    };
    const char* name;
    bool kinded;    // named with an interface kind ("vsFlashReadMulti"); GetVsd is not
    Address address;
    bool one_ack;   // all devices' "ACK" is answered as one "ACK"
    std::string (*handle)(const MultiRequest&, const ServedDevice&, OpenDevice&);
};

const KorvaServer::Operation KorvaServer::OPERATIONS[] = {
    {"Write", true, Operation::Address::DATA, true, &KorvaServer::memory_answer},
    {"Read", true, Operation::Address::RANGE, false, &KorvaServer::memory_answer},
    {"EraseSector", true, Operation::Address::AT, true, &KorvaServer::memory_answer},
    {"Start", true, Operation::Address::NONE, true, &KorvaServer::ack_answer},
    {"Stop", true, Operation::Address::NONE, true, &KorvaServer::ack_answer},
    {"BurnImage", true, Operation::Address::NONE, false, &KorvaServer::burn_image_answer},
    {"GetAttr", true, Operation::Address::NONE, false, &KorvaServer::attribute_answer},
    {"GetVsd", false, Operation::Address::NONE, false, &KorvaServer::vsd_answer},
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
        all_ack = all_ack && elements.back() == "ACK";
    }
    if (all_ack && r.op->one_ack) return "ACK";
    std::string reply;
    for (const std::string& e : elements) reply += (reply.empty() ? "" : " ") + e;
    return reply;
}

bool KorvaServer::parse_multi(const std::vector<std::string>& words, const std::string& request, MultiRequest& r,
                              std::string& refusal) const {
    const std::string& op = words[0];
    const std::string suffix = "Multi";
    refusal = unknown_request(request);
    if (op.size() < 2 + suffix.size() || op.compare(0, 2, "vs") != 0 ||
        op.compare(op.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::string name = op.substr(2, op.size() - 2 - suffix.size());
    for (const char* k : {"Flash", "I2c"})
        if (name.rfind(k, 0) == 0) {
            r.kind = k;
            name = name.substr(r.kind.size());
        }
    for (const Operation& o : OPERATIONS)
        if (name == o.name && o.kinded != r.kind.empty()) r.op = &o;
    if (!r.op) return false;

    refusal = malformed_request(request);
    uint32_t count = 0;
    if (words.size() < 2 || !parse_dec_u32(words[1].c_str(), count) || words.size() < 2 + size_t(count))
        return false;
    if (options_.multi_max == 0 ? count > 1 : count > options_.multi_max) {
        refusal = format_text(korvasim_msg::ANS_MULTI_MAX, count, options_.multi_max);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t guid = 0;
        if (!parse_guid(words[2 + i], guid)) return false;
        r.targets.push_back(find(guid));
    }
    r.args.assign(words.begin() + 2 + count, words.end());

    using Address = Operation::Address;
    if (r.op->address == Address::NONE) return true;
    const std::vector<std::string>& args = r.args;
    const bool sized = r.op->address != Address::AT;
    if (args.size() < (sized ? 3u : 2u) || !parse_hex(args[0], r.dev) ||
        (sized && !parse_dec_u32(args[1].c_str(), r.size)) || !parse_hex(args[sized ? 2 : 1], r.offset))
        return false;
    // The words that carry the bytes must be countable without wrapping.
    if (r.size > UINT32_MAX - 3) return false;
    if (r.op->address != Address::DATA) return true;
    if (args.size() != 3 + (size_t(r.size) + 3) / 4) return false;
    for (size_t i = 3; i < args.size(); ++i) {
        uint32_t w = 0;
        if (!parse_hex(args[i], w)) return false;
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
    if (!r.kind.empty() && (r.kind == "I2c") != d.is_switch) return target_error(2, korvasim_msg::TXT_WRONG_KIND);
    return r.op->handle(r, d, held);
}

std::string KorvaServer::vsd_answer(const MultiRequest&, const ServedDevice& d, OpenDevice&) {
    // The burner would fail the whole request on an answer it cannot split.
    return fits_in_braces(d.vsd) ? "{" + d.vsd + "}" : target_error(8, korvasim_msg::TXT_VSD_NOT_CARRIED);
}

std::string KorvaServer::ack_answer(const MultiRequest&, const ServedDevice&, OpenDevice&) { return "ACK"; }

std::string KorvaServer::burn_image_answer(const MultiRequest&, const ServedDevice&, OpenDevice&) {
    return target_error(3, korvasim_msg::TXT_NOT_SUPPORTED);
}

std::string KorvaServer::attribute_answer(const MultiRequest& r, const ServedDevice& d, OpenDevice& held) {
    if (d.is_switch) return target_error(3, format_text(korvasim_msg::TXT_NOT_FOR_SWITCH, r.op->name));
    std::string a;
    if (!held.flash && !open_device(held.flash, d.name, a)) return a;
    const std::string attribute = r.args.empty() ? "" : r.args[0];
    if (attribute == "sector_size") return std::to_string(held.flash->sector_size());
    if (attribute == "size") return std::to_string(held.flash->size());
    return target_error(3, format_text(korvasim_msg::TXT_BAD_ATTRIBUTE, attribute.c_str()));
}

// Reads, writes and erases: a switch's EEPROMs by I2C address, an adapter's
// flash at device address 0.
std::string KorvaServer::memory_answer(const MultiRequest& r, const ServedDevice& d, OpenDevice& held) {
    const std::string name = r.op->name;
    std::vector<uint8_t> bytes;
    bool ok = true;
    std::string failure, a;
    if (d.is_switch) {
        if (name != "Read" && name != "Write")
            return target_error(3, format_text(korvasim_msg::TXT_NOT_FOR_SWITCH, name.c_str()));
        // An I2C address has seven bits; a wider one would reach another EEPROM.
        if (r.dev > 0x7F) return target_error(3, format_text(korvasim_msg::TXT_BAD_ADDRESS, r.dev));
        if (!held.eeproms && !open_device(held.eeproms, d.name, a)) return a;
        SwitchEeproms& eeproms = *held.eeproms;
        ok = name == "Read" ? eeproms.read(uint8_t(r.dev), r.offset, r.size, bytes)
                            : eeproms.write(uint8_t(r.dev), r.offset, r.data);
        failure = eeproms.err_text();
        // A failed device is opened afresh by its next request, as after a power cut it must be.
        if (!ok) held.eeproms.reset();
    } else {
        if (r.dev != 0) return target_error(3, format_text(korvasim_msg::TXT_BAD_ADDRESS, r.dev));
        if (!held.flash && !open_device(held.flash, d.name, a)) return a;
        AdapterFlash& flash = *held.flash;
        if (name == "Read") ok = flash.read(r.offset, (r.size + 3) / 4 * 4, bytes);
        else if (name == "Write") ok = flash.write(r.offset, r.data);
        else ok = flash.erase(r.offset);
        failure = flash.err_text();
        if (!ok) held.flash.reset();
    }
    if (!ok) return target_error(7, failure);
    if (name != "Read") return "ACK";
    bytes.resize((bytes.size() + 3) / 4 * 4, 0xFF);
    a = "{";
    for (size_t i = 0; i < bytes.size(); i += 4) a += format_text(i ? " 0x%x" : "0x%x", get_be32(bytes.data() + i));
    return a + "}";
}
