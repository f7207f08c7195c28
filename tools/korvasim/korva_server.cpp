#include "tools/korvasim/korva_server.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <functional>

#include "common/be_words.h"
#include "common/numbers.h"
#include "netburn/client_socket.h"
#include "netburn/korva_error.h"
#include "tools/korvasim/device_access.h"
#include "tools/korvasim/korvasim_messages.h"

namespace {

// Lines of a long answer; the client joins them.
constexpr size_t LINE = 65536;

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
    return format_text(korvasim_msg::TARGET_ERROR, code, text.c_str());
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

const char* const FLASH_OPS[] = {"Write", "Read", "EraseSector", "Start", "Stop", "BurnImage", "GetAttr"};

}  // namespace

// What one device of a request is asked to do.
struct KorvaServer::Target {
    const ServedDevice* device = nullptr;
    std::string answer;
};

// What a session holds open of a device; empty until a request reaches it.
struct KorvaServer::OpenDevice {
    std::unique_ptr<AdapterFlash> flash;
    std::unique_ptr<SwitchEeproms> eeproms;
};

KorvaServer::KorvaServer(std::vector<ServedDevice> devices, ServerOptions options)
    : devices_(std::move(devices)), options_(std::move(options)), layer_(-1), listener_(SocketLayer::INVALID),
      client_(SocketLayer::INVALID) {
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
    listener_ = layer_.open_stream();
    if (listener_ == SocketLayer::INVALID || !layer_.set_reuse_address(listener_) ||
        !layer_.listen(listener_, options_.port, false))
        return fail(korvasim_msg::ERR_LISTEN, options_.port, layer_.error_text(layer_.last_error()).c_str());
    port_ = layer_.bound_port(listener_);
    return true;
}

void KorvaServer::stop() {
    stopping_ = true;
    layer_.shutdown(listener_);
    const int client = client_;
    if (client != SocketLayer::INVALID) layer_.shutdown(client);
}

bool KorvaServer::serve() {
    while (!stopping_) {
        std::string host;
        unsigned peer_port = 0;
        const int s = layer_.accept(listener_, host, peer_port);
        if (s == SocketLayer::INVALID) {
            if (stopping_) break;
            continue;
        }
        client_ = s;
        if (stopping_) layer_.shutdown(s);
        ClientSocket session(layer_, s, host, peer_port);
        try {
            for (;;) {
                const std::string request = session.receive();
                if (options_.drop_after >= 0 && requests_ >= options_.drop_after) break;
                ++requests_;
                const std::string reply = answer(request);
                if (options_.split) {
                    session.Respond(reply);
                } else {
                    std::vector<std::string_view> lines{"NEW_BUF"};
                    for (size_t at = 0; at < reply.size() || at == 0; at += LINE)
                        lines.push_back(std::string_view(reply).substr(at, LINE));
                    lines.push_back("END_BUF");
                    session.sendLines(lines);
                }
            }
        } catch (const KorvaError&) {
            // The client went away or broke the protocol: wait for the next one.
        }
        // Before the next client, so that local tools can reach the devices
        // as soon as the burner is done.
        close_devices();
        client_ = SocketLayer::INVALID;
    }
    return stopping_;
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
    if (words.empty()) return format_text(korvasim_msg::ANS_UNKNOWN_REQUEST, request.c_str());
    const std::string& op = words[0];
    if (op == "vsMultiMaxGet") {
        if (options_.multi_max == 0) return korvasim_msg::ANS_NO_MULTI_MAX;
        return std::to_string(options_.multi_max);
    }
    if (op == "IfcVersion") return options_.ifc_version;
    if (op == "NsGetDeviceByType") {
        if (words.size() != 2 || words[1] != "device")
            return format_text(korvasim_msg::ANS_BAD_REQUEST, request.c_str());
        return device_list();
    }
    if (op == "crBSNGet") {
        uint64_t guid = 0;
        if (words.size() != 2 || !parse_guid(words[1], guid))
            return format_text(korvasim_msg::ANS_BAD_REQUEST, request.c_str());
        const ServedDevice* d = find(guid);
        if (!d) return format_text("ERROR 5 {%s}", korvasim_msg::TXT_UNKNOWN_GUID);
        return d->bsn;
    }
    return multi_request(words, request);
}

std::string KorvaServer::multi_request(const std::vector<std::string>& words, const std::string& request) {
    const std::string& op = words[0];
    const std::string suffix = "Multi";
    if (op.size() < 2 + suffix.size() || op.compare(0, 2, "vs") != 0 ||
        op.compare(op.size() - suffix.size(), suffix.size(), suffix) != 0)
        return format_text(korvasim_msg::ANS_UNKNOWN_REQUEST, request.c_str());
    std::string kind, name = op.substr(2, op.size() - 2 - suffix.size());
    for (const char* k : {"Flash", "I2c"})
        if (name.rfind(k, 0) == 0) {
            kind = k;
            name = name.substr(kind.size());
        }
    const bool known = name == "GetVsd" ? kind.empty()
                                         : !kind.empty() && std::find(std::begin(FLASH_OPS), std::end(FLASH_OPS),
                                                                      name) != std::end(FLASH_OPS);
    if (!known) return format_text(korvasim_msg::ANS_UNKNOWN_REQUEST, request.c_str());

    uint32_t count = 0;
    if (words.size() < 2 || !parse_dec_u32(words[1].c_str(), count) || words.size() < 2 + size_t(count))
        return format_text(korvasim_msg::ANS_BAD_REQUEST, request.c_str());
    if (options_.multi_max == 0 ? count > 1 : count > options_.multi_max)
        return format_text(korvasim_msg::ANS_MULTI_MAX, count, options_.multi_max);
    std::vector<Target> targets(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t guid = 0;
        if (!parse_guid(words[2 + i], guid)) return format_text(korvasim_msg::ANS_BAD_REQUEST, request.c_str());
        targets[i].device = find(guid);
    }
    const std::vector<std::string> args(words.begin() + 2 + count, words.end());

    // The address part: device address, byte count (not for erases), offset, data words.
    uint32_t dev = 0, size = 0, offset = 0;
    std::vector<uint8_t> data;
    if (name == "Write" || name == "Read" || name == "EraseSector") {
        const bool sized = name != "EraseSector";
        if (args.size() < (sized ? 3u : 2u) || !parse_hex(args[0], dev) ||
            (sized && !parse_dec_u32(args[1].c_str(), size)) || !parse_hex(args[sized ? 2 : 1], offset))
            return format_text(korvasim_msg::ANS_BAD_REQUEST, request.c_str());
        // The words that carry the bytes must be countable without wrapping.
        if (size > UINT32_MAX - 3) return format_text(korvasim_msg::ANS_BAD_REQUEST, request.c_str());
        if (name == "Write") {
            if (args.size() != 3 + (size_t(size) + 3) / 4)
                return format_text(korvasim_msg::ANS_BAD_REQUEST, request.c_str());
            for (size_t i = 3; i < args.size(); ++i) {
                uint32_t w = 0;
                if (!parse_hex(args[i], w)) return format_text(korvasim_msg::ANS_BAD_REQUEST, request.c_str());
                append_be32(data, w);
            }
            data.resize(size);
        }
    }

    // Each device once, however many of its GUIDs the request names.
    std::map<const ServedDevice*, std::string> answers;
    for (const Target& t : targets)
        if (t.device) answers[t.device];
    std::map<const ServedDevice*, bool> reachable;
    for (auto& [d, a] : answers) {
        const bool failing = std::count(options_.fail_devices.begin(), options_.fail_devices.end(), d->name) > 0;
        auto limit = options_.unreachable_after.find(d->name);
        const bool gone = limit != options_.unreachable_after.end() && device_requests_[d->name]++ >= limit->second;
        if (failing)
            a = target_error(4, korvasim_msg::TXT_INJECTED);
        else if (gone)
            a = target_error(6, korvasim_msg::TXT_UNREACHABLE);
    }

    auto work = [&](const ServedDevice* d, std::string& a, OpenDevice& held) {
        if (!a.empty()) return;
        if ((kind == "I2c") != d->is_switch && !kind.empty()) {
            a = target_error(2, korvasim_msg::TXT_WRONG_KIND);
            return;
        }
        if (name == "GetVsd") {
            a = "{" + d->vsd + "}";
            return;
        }
        if (name == "Start" || name == "Stop") {
            a = "ACK";
            return;
        }
        if (name == "BurnImage") {
            a = target_error(3, korvasim_msg::TXT_NOT_SUPPORTED);
            return;
        }
        std::vector<uint8_t> bytes;
        bool ok = true;
        std::string failure;
        if (d->is_switch) {
            if (name != "Read" && name != "Write") {
                a = target_error(3, format_text(korvasim_msg::TXT_NOT_FOR_SWITCH, name.c_str()));
                return;
            }
            // An I2C address has seven bits; a wider one would reach another EEPROM.
            if (dev > 0x7F) {
                a = target_error(3, format_text(korvasim_msg::TXT_BAD_ADDRESS, dev));
                return;
            }
            if (!held.eeproms && !open_device(held.eeproms, d->name, a)) return;
            SwitchEeproms& eeproms = *held.eeproms;
            ok = name == "Read" ? eeproms.read(uint8_t(dev), offset, size, bytes)
                                : eeproms.write(uint8_t(dev), offset, data);
            failure = eeproms.err_text();
            // A failed device is opened afresh by its next request, as after a power cut it must be.
            if (!ok) held.eeproms.reset();
        } else {
            if (dev != 0) {
                a = target_error(3, format_text(korvasim_msg::TXT_BAD_ADDRESS, dev));
                return;
            }
            if (!held.flash && !open_device(held.flash, d->name, a)) return;
            AdapterFlash& flash = *held.flash;
            if (name == "GetAttr") {
                const std::string attribute = args.empty() ? "" : args[0];
                if (attribute == "sector_size") a = std::to_string(flash.sector_size());
                else if (attribute == "size") a = std::to_string(flash.size());
                else
                    a = target_error(3, format_text(korvasim_msg::TXT_BAD_ATTRIBUTE, attribute.c_str()));
                return;
            }
            if (name == "Read") ok = flash.read(offset, (size + 3) / 4 * 4, bytes);
            else if (name == "Write") ok = flash.write(offset, data);
            else ok = flash.erase(offset);
            failure = flash.err_text();
            if (!ok) held.flash.reset();
        }
        if (!ok) {
            a = target_error(7, failure);
            return;
        }
        if (name != "Read") {
            a = "ACK";
            return;
        }
        bytes.resize((bytes.size() + 3) / 4 * 4, 0xFF);
        a = "{";
        for (size_t i = 0; i < bytes.size(); i += 4) a += format_text(i ? " 0x%x" : "0x%x", get_be32(bytes.data() + i));
        a += "}";
    };
    std::vector<std::function<void()>> jobs;
    for (auto& [d, a] : answers) {
        std::unique_ptr<OpenDevice>& held = open_[d];
        if (!held) held = std::make_unique<OpenDevice>();
        jobs.push_back([&work, d = d, &a = a, &held = *held] { work(d, a, held); });
    }
    pool_.run(jobs);

    std::vector<std::string> elements;
    bool all_ack = true;
    for (const Target& t : targets) {
        elements.push_back(t.device ? answers[t.device] : target_error(1, korvasim_msg::TXT_UNKNOWN_GUID));
        all_ack = all_ack && elements.back() == "ACK";
    }
    if (all_ack && (name == "Write" || name == "EraseSector" || name == "Start" || name == "Stop")) return "ACK";
    std::string reply;
    for (const std::string& e : elements) reply += (reply.empty() ? "" : " ") + e;
    return reply;
}
