/*
 * Turns memory operations on many devices into request texts for one server and sorts the
 * responses back to the devices. Init connects and loads the device table; after that an operation
 * usually runs through InGroups, which narrows the active set to what one request may name, then
 * GenBaseRequest and AddAddress build the text, Transact exchanges it and SplitResponse deals out
 * the elements. The active set is the shared state: it must stay the same from building a request
 * to splitting its response. Failures go through DeviceError, which shrinks that set and raises
 * once nobody is left.
 */
#include "netburn/rom_interface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/be_words.h"
#include "common/numbers.h"
#include "hcaimage/hca_layout.h"
#include "korva/answers.h"
#include "korva/korva_error.h"
#include "korva/requests.h"
#include "korva/wire_numbers.h"
#include "netburn/messages.h"

#define KORVA_UNIT "rominterface"

namespace {

// Room in any response for its framing, error texts and the like beside its
// data: overall and per device. Beyond the bounds a response is a runaway.
constexpr size_t ANSWER_SLACK = 64 * 1024;
constexpr size_t DEVICE_ANSWER_SLACK = 4096;
// A Read word in a response: "0x", up to eight digits, a separator, and room
// for the line breaks a server may put between words.
constexpr size_t READ_WORD_TEXT = 12;
// The device table: a few hundred bytes per port of thousands of devices.
constexpr size_t DEVICE_TABLE_BYTES = 64 * 1024 * 1024;
// The response to one read request, for all the devices it names: a larger
// read goes out in pieces.
constexpr size_t READ_ANSWER_BUDGET = 512 * 1024;
// More than any device's memory; a larger read comes from a corrupt size.
constexpr uint32_t MAX_READ = 0x1000000;

std::string join_guids(const GuidSet& guids) {
    std::string text;
    for (uint64_t g : guids) text += (text.empty() ? "" : " ") + korva::guid_text(g);
    return text;
}

}  // namespace

std::string ServerDesc::printed() const {
    // The order follows the type codes from 1 up, so type 3 picks "PPC:"; a type outside 1 to 4
    // must not reach the array.
    static const char* const PREFIXES[] = {"I2C:", "PCI:", "PPC:", "IB:"};
    const std::string prefix = type >= 1 && type <= 4 ? PREFIXES[type - 1] : "UNKNOWN";
    return prefix + host + ":" + std::to_string(port);
}

RomInterface::RomInterface(std::string display_name, std::string kind, unsigned chunk_log2)
    : display_name_(std::move(display_name)), kind_(std::move(kind)), chunk_log2_(chunk_log2) {}

RomInterface::~RomInterface() = default;

// The server text is parsed in full before any connection is made, so a malformed one fails
// without network traffic. The limit and version come before the device table, and the active set
// is checked last because that check needs the table.
void RomInterface::Init(const std::string& server, const korva::SocketLayer& layer) {
    std::vector<std::string> parts;
    // Splits at every colon and keeps empty pieces: "IB:host:1234" gives three parts. A host that
    // itself holds colons gives more than three and is refused below.
    for (size_t from = 0;;) {
        const size_t colon = server.find(':', from);
        parts.push_back(server.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    if (parts.size() != 3) KORVA_FAIL(netburn_msg::ERR_SERVER_FORMAT, server.c_str());
    static const struct {
        const char* name;
        int code;
    } TYPES[] = {{"I2C", 1}, {"PPC", 3}, {"IB", 4}, {"PCI", 2}};
    server_.type = 0;
    // The match is exact, including case; type 0 stays as the mark for "no match".
    for (const auto& t : TYPES)
        if (parts[0] == t.name) server_.type = t.code;
    if (server_.type == 0) KORVA_FAIL(netburn_msg::ERR_SERVER_TYPE, server.c_str());
    uint32_t port = 0;
    if (!parse_dec_u32(parts[2].c_str(), port)) KORVA_FAIL(netburn_msg::ERR_PORT_FORMAT, parts[2].c_str());
    server_.host = parts[1];
    server_.port = port;

    answer_wait_ms_ = layer.answer_wait_ms();
    socket_ = std::make_unique<ClientSocket>(layer);
    socket_->connect(server_.host, server_.port);

    socket_->send(korva::MULTI_MAX_GET);
    const std::string limit = socket_->receive(Bounds(0));
    uint32_t max = 1;
    // An error, a text that is no number, or 0 all become a limit of 1, so devices are then served
    // one at a time. The limit must never be 0: InGroups would form empty groups without moving on
    // and would not end.
    multi_max_ = !korva::Response::isError(limit) && parse_dec_u32(limit.c_str(), max) && max > 0 ? max : 1;

    socket_->send(korva::IFC_VERSION);
    const std::string version = socket_->receive(Bounds(0));
    char* end = nullptr;
    const double v = strtod(version.c_str(), &end);
    // The whole answer has to be a number: "2.2" passes, "2.2x" leaves end at the "x" and fails.
    // Empty text needs its own test, because strtod then leaves end at the terminator, which looks
    // like a full parse.
    if (korva::Response::isError(version) || version.empty() || *end != '\0')
        KORVA_FAIL(netburn_msg::ERR_NO_VERSION, server_.printed().c_str(), version.c_str());
    if (v < REQUIRED_VERSION) KORVA_FAIL(netburn_msg::ERR_OLD_VERSION, server_.printed().c_str(), v, REQUIRED_VERSION);
    version_ = v;

    LoadDevices();
    // Devices chosen before the connection could not be checked then; passing the set through
    // again raises if the server's table lacks one of them.
    SetActiveDevices(active_);
}

// Only the connection goes; the device table, the active set and the failures stay readable.
// Requests need a new Init first.
void RomInterface::Close() { socket_.reset(); }

// Scales with the active set at the time of the call. The extra device keeps some room even when
// the set is empty: two devices with no data give 65536 + 3 * 4096 = 77824 characters.
AnswerBounds RomInterface::Bounds(size_t data_per_device) const {
    return {ANSWER_SLACK + (active_.size() + 1) * (DEVICE_ANSWER_SLACK + data_per_device), answer_wait_ms_};
}

// Needs an open connection. The bounds are taken from the current active set, so any narrowing to
// a group has to happen before this call.
std::string RomInterface::Transact(const std::string& request, size_t data_per_device) {
    socket_->Respond(request);
    return socket_->receive(Bounds(data_per_device));
}

// The table has one record per port, so records with the same node GUID are merged into one
// Device. Both maps are emptied first and refilled together; any unreadable number or GUID raises
// and ends the load.
void RomInterface::LoadDevices() {
    socket_->send(std::string(korva::GET_DEVICE_BY_TYPE) + " " + korva::DEVICE_TYPE);
    const std::string response = socket_->receive({DEVICE_TABLE_BYTES, answer_wait_ms_});
    devices_.clear();
    owner_.clear();
    for (const std::string& record : korva::Response::TclSplit(response)) {
        const std::vector<std::string> e = korva::Response::TclSplit(record);
        // A short record yields empty text for its absent elements instead of reading past the
        // end.
        auto element = [&](size_t i) { return i < e.size() ? e[i] : std::string(); };
        const std::string tcp_text = element(korva::RECORD_TCP_PORT), sys_text = element(korva::RECORD_SYS_GUID),
                          node_text = element(korva::RECORD_NODE_GUID), port_text = element(korva::RECORD_PORT_GUID),
                          ports_text = element(korva::RECORD_PORTS);
        uint32_t tcp_port = 0, ports = 0;
        uint64_t sys = 0, node = 0, port_guid = 0;
        if (!parse_dec_u32(tcp_text.c_str(), tcp_port)) KORVA_FAIL(netburn_msg::ERR_BAD_TCP_PORT, tcp_text.c_str());
        if (!korva::parse_guid(sys_text, sys)) KORVA_FAIL(netburn_msg::ERR_BAD_SYS_GUID, sys_text.c_str());
        if (!korva::parse_guid(node_text, node)) KORVA_FAIL(netburn_msg::ERR_BAD_NODE_GUID, node_text.c_str());
        if (!korva::parse_guid(port_text, port_guid)) KORVA_FAIL(netburn_msg::ERR_BAD_PORT_GUID, port_text.c_str());
        if (!parse_dec_u32(ports_text.c_str(), ports)) KORVA_FAIL(netburn_msg::ERR_BAD_PORT_NUM, ports_text.c_str());
        // The first record of a node sets the device's common values; later ones only add their
        // port and must agree on the port count.
        auto known = devices_.find(node);
        if (known == devices_.end()) {
            Device d;
            d.node_guid = node;
            d.sys_guid = sys;
            d.ports = ports;
            d.tcp_port = tcp_port;
            d.text7 = element(korva::RECORD_TEXT7);
            d.text9 = element(korva::RECORD_TEXT9);
            known = devices_.emplace(node, d).first;
            // The node GUID maps to itself, so FindDevice takes a node or a port GUID through the
            // same lookup.
            owner_[node] = node;
        } else if (known->second.ports != ports) {
            KORVA_FAIL(netburn_msg::ERR_PORTS_INCONSISTENT, korva::guid_text(node).c_str(), known->second.ports,
                       record.c_str());
        }
        // Record order is kept: GetField takes the first entry as port 1 and the second as port 2.
        known->second.port_guids.push_back(port_guid);
        owner_[port_guid] = node;
    }
}

GuidSet RomInterface::TableGuids() const {
    GuidSet guids;
    for (const auto& [node, d] : devices_) guids.insert(node);
    return guids;
}

// Takes the text up to the first blank or tab: "VT23108 rev" gives "VT23108". A bare "VT", another
// prefix or an unknown GUID gives an empty string.
std::string RomInterface::PartName(uint64_t guid) const {
    const Device* d = FindDevice(guid);
    if (!d) return "";
    const std::string& text = d->text7;
    const size_t end = text.find_first_of(" \t");
    const std::string word = text.substr(0, end);
    return word.size() > 2 && word.compare(0, 2, "VT") == 0 ? word : "";
}

// Null means the GUID is not in the table. The pointer refers into the table and is good only
// until the next LoadDevices. The lookup by at() finds its entry because LoadDevices adds the
// device before any GUID that points to it.
const RomInterface::Device* RomInterface::FindDevice(uint64_t guid) const {
    const auto owner = owner_.find(guid);
    if (owner == owner_.end()) return nullptr;
    return &devices_.at(owner->second);
}

void RomInterface::SetActiveDevices(const GuidSet& guids) {
    // Before Init there is no table to check against, so any GUIDs are accepted and Init checks
    // them later.
    if (!devices_.empty() || socket_) {
        GuidSet unknown;
        for (uint64_t g : guids)
            if (!FindDevice(g)) unknown.insert(g);
        if (!unknown.empty()) KORVA_FAIL(netburn_msg::ERR_UNKNOWN_GUIDS, join_guids(unknown).c_str());
    }
    active_ = guids;
    // Forgets every saved set, so this must not be called between SetActiveGroup and its
    // RestoreActive.
    saved_.clear();
}

// Saves the current set on a stack, so narrowing can nest: a single device may be picked inside a
// group. Each call needs one RestoreActive, also when an exception passes. Devices that have
// already failed are left out, so the new set can be smaller than asked for, even empty.
void RomInterface::SetActiveGroup(const GuidSet& guids) {
    saved_.push_back(active_);
    active_.clear();
    for (uint64_t g : guids)
        if (!failed_.count(g)) active_.insert(g);
}

// Devices that failed since the set was saved are filtered out here. Sets further down the stack
// are filtered when their own turn comes. With nothing saved the call does nothing.
void RomInterface::RestoreActive() {
    if (saved_.empty()) return;
    active_.clear();
    for (uint64_t g : saved_.back())
        if (!failed_.count(g)) active_.insert(g);
    saved_.pop_back();
}

// The saved sets are not touched; remembering the GUIDs as failed is what keeps them from coming
// back in RestoreActive.
void RomInterface::DropDevices(const GuidSet& guids) {
    for (uint64_t g : guids) {
        active_.erase(g);
        failed_.insert(g);
    }
}

// Reports first and drops second, then decides whether the run can go on. Callers must expect an
// exception from here when the last device fails, and must not be iterating over the active set
// itself, since an entry is erased.
void RomInterface::DeviceError(uint64_t guid, const std::string& text) {
    if (!FindDevice(guid))
        KORVA_FAIL(netburn_msg::ERR_NO_SUCH_DEVICE, static_cast<unsigned long long>(guid), text.c_str());
    printf(netburn_msg::BURN_FAILED_LINE, korva::guid_text(guid).c_str(), text.c_str());
    // Pushes the line out at once, since an exception may follow.
    fflush(stdout);
    DropDevices({guid});
    // Inside a narrowed group the run goes on while devices outside it remain.
    bool left = !active_.empty();
    // Example: with A and B saved and the set narrowed to A, a failure of A empties the active
    // set, but B has not failed, so the run continues.
    for (const GuidSet& saved : saved_)
        for (uint64_t g : saved) left = left || !failed_.count(g);
    if (!left) KORVA_FAIL(netburn_msg::ERR_NO_MORE_DEVICES);
}

// The operation code is checked before it is used to look up the operation. An operation that
// takes one target is refused while several devices are active. The GUIDs go out in ascending
// order, the order SplitResponse relies on.
std::string RomInterface::GenBaseRequest(int op) {
    if (op < 0 || op >= korva::OP_COUNT) KORVA_FAIL(netburn_msg::ERR_UNKNOWN_OP, op);
    if (!korva::op_info(op).multi && active_.size() > 1)
        KORVA_FAIL(netburn_msg::ERR_SINGLE_TARGET, korva::op_info(op).name, active_.size());
    return korva::request_head(op, kind_, std::vector<uint64_t>(active_.begin(), active_.end()));
}

// Needs SetAddressConvertor to have been called: the linear address is turned into a device number
// and an offset within it. Both checks come before the text is extended, so a refused request is
// left unchanged.
void RomInterface::AddAddress(std::string& request, int op, uint32_t address, uint32_t size) {
    if (!convertor_) KORVA_FAIL(netburn_msg::ERR_NO_CONVERTOR, request.c_str(), server_.printed().c_str());
    if (active_.size() > multi_max_)
        KORVA_FAIL(netburn_msg::ERR_MULTI_MAX, multi_max_, active_.size(), request.c_str(), server_.printed().c_str());
    uint32_t offset = 0;
    uint8_t device = 0;
    Addr2OffsetDev(*convertor_, address, offset, device);
    request += korva::address_text(op, device, size, offset);
}

// Matches elements to devices by position: the first element belongs to the lowest active GUID,
// and so on. A device that failed has no entry in the result, so a caller can simply loop over
// what is there.
std::map<uint64_t, std::string> RomInterface::SplitResponse(const std::string& response, bool ack_means_all) {
    std::map<uint64_t, std::string> elements;
    // A copy, because DeviceError erases from the active set during the loops below; walking the
    // set itself would break the iteration.
    const GuidSet targets = active_;
    if (ack_means_all && response == korva::ACK) {
        for (uint64_t g : targets) elements[g] = korva::ACK;
        return elements;
    }
    // One error for the whole request counts against every device it named.
    if (korva::Response::isError(response)) {
        const std::string text = korva::Response::errorText(response);
        for (uint64_t g : targets) DeviceError(g, text);
        return elements;
    }
    const std::vector<std::string> split = korva::Response::TclSplit(response);
    // With a different count the positions no longer tell which device an element belongs to, so
    // the whole response is refused.
    if (split.size() != targets.size())
        KORVA_FAIL(netburn_msg::ERR_RESPONSE_COUNT, server_.printed().c_str(), targets.size(), split.size(),
                   response.c_str());
    size_t i = 0;
    for (uint64_t g : targets) {
        const std::string& element = split[i++];
        if (korva::Response::isError(element)) DeviceError(g, korva::Response::errorText(element));
        else elements[g] = element;
    }
    return elements;
}

// Within the limit the operation runs once on the set as it is, and not at all on an empty one.
// Otherwise ten devices with a limit of 4 go out as 4, 4 and 2. The operation can therefore count
// on at least one active device, and must build its request inside the call to name the right
// ones.
void RomInterface::InGroups(const std::function<void()>& op) {
    if (active_.size() <= multi_max_) {
        if (!active_.empty()) op();
        return;
    }
    // A copy to walk over, since each group replaces the active set.
    const GuidSet all = active_;
    for (auto next = all.begin(); next != all.end();) {
        GuidSet group;
        // Failed devices are skipped without using up a place in the group.
        for (; next != all.end() && group.size() < multi_max_; ++next)
            if (!failed_.count(*next)) group.insert(*next);
        // Happens when all devices that remained had failed.
        if (group.empty()) continue;
        SetActiveGroup(group);
        try {
            op();
        } catch (...) {
            // Without this an exception would leave the narrowed group active and the stack of
            // saved sets one too deep.
            RestoreActive();
            throw;
        }
        RestoreActive();
    }
}

void RomInterface::Start() {
    InGroups([&] { SplitResponse(Transact(GenBaseRequest(korva::OP_START)), true); });
}

void RomInterface::Stop() {
    InGroups([&] { SplitResponse(Transact(GenBaseRequest(korva::OP_STOP)), true); });
}

// Asks for whole words and cuts the surplus: 6 bytes become 2 words, 8 bytes arrive and 6 are
// kept. Each word is stored high byte first, the same order Write uses to form its words.
DeviceData RomInterface::ReadOnce(uint32_t address, uint32_t size) {
    std::string request = GenBaseRequest(korva::OP_READ);
    const uint32_t words = (size + 3) / 4;
    AddAddress(request, korva::OP_READ, address, words * 4);
    const std::string response = Transact(request, size_t(words) * READ_WORD_TEXT);
    DeviceData data;
    for (const auto& [guid, element] : SplitResponse(response, false)) {
        std::vector<std::string> items = korva::Response::TclSplit(element);
        // A wrong word count or an unreadable word raises for the entire read; it is not charged
        // to the one device.
        if (items.size() != words) KORVA_FAIL(netburn_msg::ERR_EXTRACT, response.c_str());
        std::vector<uint8_t> bytes(words * 4);
        for (uint32_t w = 0; w < words; ++w) {
            uint32_t value;
            if (!korva::parse_word(items[w], value)) KORVA_FAIL(netburn_msg::ERR_EXTRACT, response.c_str());
            put_be32(bytes.data() + 4 * w, value);
        }
        bytes.resize(size);
        data[guid] = std::move(bytes);
    }
    return data;
}

// Each device's pieces arrive with rising offsets, one group of devices after the other. A size of
// 0 sends nothing.
void RomInterface::ReadPieces(uint32_t address, uint32_t size, const PieceSink& take) {
    if (active_.empty()) return;
    if (size > MAX_READ) KORVA_FAIL(netburn_msg::ERR_READ_SIZE, size, address, MAX_READ);
    InGroups([&] {
        // A piece's response for the whole group stays within the budget, so
        // that the memory a read takes does not grow with the devices read.
        const uint64_t words = std::max<uint64_t>(1, READ_ANSWER_BUDGET / (active_.size() * READ_WORD_TEXT));
        // The piece size is fixed per group: one device gets 524288 / 12 = 43690 words at a time,
        // a hundred devices 436. At least one word is asked for, so the loop always advances.
        // Steps are whole words, so only the last piece can end inside one. The sink may drop
        // devices; the loop stops once none is left.
        for (uint64_t done = 0; done < size && !active_.empty(); done += 4 * words) {
            const uint32_t piece = uint32_t(std::min<uint64_t>(4 * words, size - done));
            for (const auto& [guid, bytes] : ReadOnce(address + uint32_t(done), piece))
                take(guid, uint32_t(done), bytes);
        }
    });
}

// Appending is enough because the pieces of a device come in order. A device that fails midway
// keeps the bytes of its earlier pieces, so an entry can be shorter than size.
DeviceData RomInterface::Read(uint32_t address, uint32_t size) {
    DeviceData data;
    ReadPieces(address, size, [&](uint64_t guid, uint32_t, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t>& all = data[guid];
        all.insert(all.end(), bytes.begin(), bytes.end());
    });
    return data;
}

void RomInterface::Write(uint32_t address, const std::vector<uint8_t>& data, bool verify) {
    if (active_.empty()) return;
    std::vector<uint8_t> padded = data;
    // Fills the last word with 0xFF: 5 bytes become 8, three of them filler.
    padded.resize((data.size() + 3) / 4 * 4, 0xFF);
    std::string words;
    // Built once and reused, as every group is sent the same words.
    for (size_t i = 0; i < padded.size(); i += 4) words += korva::word_text(get_be32(padded.data() + i)) + " ";
    InGroups([&] {
        std::string request = GenBaseRequest(korva::OP_WRITE);
        AddAddress(request, korva::OP_WRITE, address, uint32_t(data.size()));
        SplitResponse(Transact(request + words), true);
    });
    // Runs after all groups are written; devices that failed the write are no longer active and
    // are not read back. The unpadded data is compared, so the filler is not checked.
    if (verify) CompareReadBack(address, data);
}

void RomInterface::CompareReadBack(uint32_t address, const std::vector<uint8_t>& wrote) {
    // Each piece is compared with the matching slice of the data, and the offset is added to the
    // address so that a failure names the real location.
    ReadPieces(address, uint32_t(wrote.size()), [&](uint64_t guid, uint32_t at, const std::vector<uint8_t>& got) {
        CompareReadBack(guid, address + at, std::vector<uint8_t>(wrote.begin() + at, wrote.begin() + at + got.size()),
                        got);
    });
}

void RomInterface::CompareReadBack(uint64_t guid, uint32_t address, const std::vector<uint8_t>& wrote,
                                   const std::vector<uint8_t>& got) {
    // Goes word by word, the last one possibly short: for 6 bytes the second step compares 2. Data
    // that came back too short counts as a difference.
    for (size_t i = 0; i < wrote.size(); i += 4) {
        const size_t n = std::min<size_t>(4, wrote.size() - i);
        if (got.size() >= i + n && memcmp(got.data() + i, wrote.data() + i, n) == 0) continue;
        // Bytes beyond either end show as FF, so the message still prints two full words.
        uint8_t w[4] = {0xFF, 0xFF, 0xFF, 0xFF}, r[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        memcpy(w, wrote.data() + i, n);
        if (got.size() > i) memcpy(r, got.data() + i, std::min(n, got.size() - i));
        DeviceError(guid, format_text(netburn_msg::ERR_VERIFY, unsigned(address + i), get_be32(w), get_be32(r)));
        // One report per device is enough, and it has already been dropped.
        return;
    }
}

void RomInterface::Erase(uint32_t address) {
    InGroups([&] {
        std::string request = GenBaseRequest(korva::OP_ERASE_SECTOR);
        AddAddress(request, korva::OP_ERASE_SECTOR, address, 0);
        SplitResponse(Transact(request), true);
    });
}

// Sends one request for the whole active set, without InGroups. It carries no address, so no
// convertor is needed.
void RomInterface::BurnImage(const std::string& image_text) {
    const std::string request = GenBaseRequest(korva::OP_BURN_IMAGE) + image_text;
    SplitResponse(Transact(request), true);
}

// Exactly one device must be active, because a single number is returned.
uint32_t RomInterface::GetSectorSize() {
    if (active_.size() != 1) KORVA_FAIL(netburn_msg::ERR_SECTOR_SIZE_COUNT, active_.size());
    const std::string request = GenBaseRequest(korva::OP_GET_ATTR) + korva::ATTR_SECTOR_SIZE + " ";
    const std::string response = Transact(request);
    const auto elements = SplitResponse(response, false);
    // Reached when the device answered with an error but others remain in a saved set: DeviceError
    // then reports without raising, and there is still no size to return.
    if (elements.empty()) KORVA_FAIL(netburn_msg::ERR_ATTR_FORMAT, "", response.c_str());
    const std::string& value = elements.begin()->second;
    uint32_t size = 0;
    if (!parse_dec_u32(value.c_str(), size))
        KORVA_FAIL(netburn_msg::ERR_ATTR_NOT_NUMERIC, value.c_str(), response.c_str());
    return size;
}

std::map<uint64_t, uint32_t> RomInterface::GetMemorySizes() {
    std::map<uint64_t, uint32_t> sizes;
    InGroups([&] {
        const std::string response = Transact(GenBaseRequest(korva::OP_GET_ATTR) + korva::ATTR_SIZE + " ");
        for (const auto& [guid, value] : SplitResponse(response, false)) {
            uint32_t size = 0;
            // Only the device with the unreadable answer is dropped; the sizes of the others
            // stand.
            if (parse_dec_u32(value.c_str(), size)) sizes[guid] = size;
            else DeviceError(guid, format_text(netburn_msg::ERR_ATTR_NOT_NUMERIC, value.c_str(), response.c_str()));
        }
    });
    return sizes;
}

// Fills the store that GetVsd looks in first. A device that fails gets no entry.
void RomInterface::FetchVsds() {
    InGroups([&] {
        for (auto& [guid, vsd] : SplitResponse(Transact(GenBaseRequest(korva::OP_GET_VSD)), false))
            vsds_[guid] = std::move(vsd);
    });
}

// A stored text is returned without asking the server; an answer fetched here is not stored. The
// result is empty if the device fails while others remain.
std::string RomInterface::GetVsd(uint64_t guid) {
    if (const auto known = vsds_.find(guid); known != vsds_.end()) return known->second;
    SetOneActive(guid);
    std::string vsd;
    try {
        const auto elements = SplitResponse(Transact(GenBaseRequest(korva::OP_GET_VSD)), false);
        if (!elements.empty()) vsd = elements.begin()->second;
    } catch (...) {
        // The earlier active set has to come back on the error path too, or later requests would
        // go to this one device.
        RestoreActive();
        throw;
    }
    RestoreActive();
    return vsd;
}

std::string RomInterface::BSNGet(uint64_t guid) {
    SetOneActive(guid);
    std::string bsn;
    try {
        const std::string response = Transact(GenBaseRequest(korva::OP_BSN_GET));
        // The response is taken whole as the device's value, not split as a list, so blanks in it
        // survive.
        if (korva::Response::isError(response)) DeviceError(guid, korva::Response::errorText(response));
        else bsn = response;
    } catch (...) {
        RestoreActive();
        throw;
    }
    RestoreActive();
    return bsn;
}

// GUID fields are answered from the table alone; BSN and VSD ask the server unless the VSD is
// stored. The output is first zeroed at the field's full size, so shorter text ends in zeros and
// longer text is cut.
bool RomInterface::GetField(uint64_t guid, int type, std::vector<uint8_t>& out) {
    const Device* d = FindDevice(guid);
    if (!d) KORVA_FAIL(netburn_msg::ERR_FIELD_NO_DEVICE, type, static_cast<unsigned long long>(guid));
    out.assign(field_size(type), 0);
    // High half first: 0x1122334455667788 is stored as the bytes 11 22 up to 88.
    auto put_guid = [&](size_t at, uint64_t g) {
        put_be32(out.data() + at, uint32_t(g >> 32));
        put_be32(out.data() + at + 4, uint32_t(g));
    };
    switch (type) {
    case FIELD_GUIDS: {
        // The number of port records must match the port count the device declares before the
        // ports can be laid out.
        if (d->port_guids.size() != d->ports)
            KORVA_FAIL(netburn_msg::ERR_PORT_GUID_COUNT, static_cast<unsigned long long>(d->node_guid), d->ports,
                       d->port_guids.size());
        if (d->port_guids.size() != 1 && d->port_guids.size() != 2)
            KORVA_FAIL(netburn_msg::ERR_GUIDS_PORTS, d->port_guids.size());
        const uint64_t port1 = d->port_guids[0];
        // A device with one port still fills the second slot, with the first port's GUID plus one.
        const uint64_t port2 = d->port_guids.size() == 2 ? d->port_guids[1] : port1 + 1;
        put_guid(0, d->node_guid);
        put_guid(8, port1);
        put_guid(16, port2);
        put_guid(24, d->sys_guid);
        return true;
    }
    case FIELD_GUID:
        put_guid(0, d->node_guid);
        return true;
    case FIELD_SYSGUID:
        put_guid(0, d->sys_guid);
        return true;
    case FIELD_BSN:
    case FIELD_VSD: {
        // The text alone cannot show a failure, since an empty answer may be genuine. Comparing
        // the failed set before and after tells whether the device failed during this very call.
        const GuidSet before = failed_;
        const std::string text = type == FIELD_BSN ? BSNGet(guid) : GetVsd(guid);
        if (failed_.count(guid) && !before.count(guid)) return false;
        memcpy(out.data(), text.data(), std::min(text.size(), out.size()));
        return true;
    }
    default: KORVA_FAIL(netburn_msg::ERR_FIELD_UNKNOWN, type);
    }
}

// The check runs once reading has ended for all devices, on each entry Read returned; it must cope
// with fewer than size bytes from a device that failed midway.
GuidSet RomInterface::ReadCheck(uint32_t address, uint32_t size,
                                const std::function<bool(const std::vector<uint8_t>&)>& check) {
    GuidSet passed;
    for (const auto& [guid, bytes] : Read(address, size))
        if (check(bytes)) passed.insert(guid);
    return passed;
}

uint32_t RemoteFlashInterface::GetSectorSize() {
    // Zero means not yet known. The first call needs exactly one active device; later ones work
    // with any set and give all devices the same size.
    if (sector_size_ == 0) sector_size_ = RomInterface::GetSectorSize();
    return sector_size_;
}

void RemoteFlashInterface::Erase(uint32_t address) {
    const uint32_t sector = GetSectorSize();
    // The zero test must come first, as it guards the division. With sectors of 0x10000, address
    // 0x20000 passes and 0x20004 is refused. Learn the sector size with one device active before
    // erasing on several.
    if (sector == 0 || address % sector != 0) KORVA_FAIL(netburn_msg::ERR_ERASE_ALIGN, address, sector);
    RomInterface::Erase(address);
}

// The adapter keeps its VSD text in groups of four bytes, each group reversed.
bool RemoteFlashInterface::GetField(uint64_t guid, int type, std::vector<uint8_t>& out) {
    if (!RomInterface::GetField(guid, type, out)) return false;
    // Only the VSD is reordered, over the whole field including its zero padding.
    if (type == FIELD_VSD) swap_text_groups(out.data(), out.size());
    return true;
}

// The caller's flag is ignored, so WriteNoVerify reads back here as well.
void RemoteI2cInterface::Write(uint32_t address, const std::vector<uint8_t>& data, bool) {
    RomInterface::Write(address, data, true);
}

// Raises on every call, so code shared by both interfaces must not ask for a sector size here.
uint32_t RemoteI2cInterface::GetSectorSize() { KORVA_FAIL(netburn_msg::ERR_NO_SECTOR_SIZE, DisplayName().c_str()); }
